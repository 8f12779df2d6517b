#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "Platform/Foundation/URL.h"
#include "Platform/ImageLoader/ImageCache.h"
#include "Platform/Net/HTTPTask.h"
#include "Platform/UIKit/UIImageView.h"

namespace platform::imageloader {

struct ImageLoadOptions {
    // A cross-dissolve of this many seconds when the image arrives from the network; an image
    // found in a cache is shown at once.
    std::optional<double> fadeDuration;
    // Keep the downloaded bytes on disk as they came (memory only otherwise).
    bool cacheOriginalImage = false;
};

// Loads remote images into image views, through an ImageCache.
//
// A load for a view replaces the view's pending one: the earlier download is cancelled and its
// image never shown. An image from memory or disk is set at once, inside setImage; a download
// answers later on the main queue, and only an http(s) answer with a 2xx status whose body is an
// image is shown and cached. Failures leave the view as it was. A view that has gone by then is
// not kept alive by its load. Main queue only.
class ImageLoader {
public:
    // The process-wide loader, on ImageCache::shared().
    static ImageLoader& shared();

    explicit ImageLoader(ImageCache& cache);
    // Cancels the pending downloads: their answers never arrive.
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    void setImage(const std::shared_ptr<uikit::UIImageView>& imageView, const foundation::URL& url,
                  ImageLoadOptions options = {});
    // Drops the view's pending load, if any.
    void cancel(const uikit::UIImageView& imageView);

    // Loads waiting for their download.
    std::size_t pendingCount() const;

    // The largest image downloaded; a longer body loads nothing.
    static constexpr std::size_t maxImageBytes = 32 * 1024 * 1024;
    // The longest one download may take, start to last byte; running out loads nothing.
    static constexpr std::chrono::seconds downloadDeadline{60};

private:
    struct Pending {
        std::uint64_t id = 0;
        std::weak_ptr<uikit::UIImageView> view;
        std::shared_ptr<net::HTTPTask> task;
    };

    void finish(const uikit::UIImageView* key, std::uint64_t id, const std::string& urlText,
                const ImageLoadOptions& options, std::optional<uikit::UIImage> image, ImageCache::Bytes bytes);
    void forgetGoneViews();

    ImageCache& cache_;
    std::uint64_t nextId_ = 1;
    // Keyed by the view's address; the weak pointer tells a live view from a new one at a reused
    // address.
    std::map<const uikit::UIImageView*, Pending> pending_;
};

}  // namespace platform::imageloader
