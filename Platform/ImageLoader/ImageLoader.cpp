/*
 * Fetches remote images for image views, trying the cache in memory, then on disk, before
 * downloading. Each view has at most one Pending entry, keyed by its address, holding a load id, a
 * weak pointer to the view and the HTTP task. A download's callback reaches finish with its id,
 * and finish shows the image only while the entry still carries that id. An answer for a replaced
 * load that still arrives is cached but not shown. Entries of views that have gone are cancelled
 * and dropped at each setImage.
 */
#include "Platform/ImageLoader/ImageLoader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "Platform/Net/HTTPClient.h"

namespace platform::imageloader {

namespace {

// Case-insensitive, so "HTTPS" passes; a URL with no scheme gives an empty string and fails.
bool isHTTP(const foundation::URL& url) {
    std::string scheme = url.scheme().value_or("");
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader(ImageCache::shared());
    return *loader;
}

ImageLoader::ImageLoader(ImageCache& cache) : cache_(cache) {}

ImageLoader::~ImageLoader() {
    for (auto& entry : pending_) {
        if (entry.second.task) {
            entry.second.task->cancel();
        }
    }
}

std::size_t ImageLoader::pendingCount() const {
    // Counts only entries whose view is alive; entries of gone views stay until forgetGoneViews.
    return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(),
                                                  [](const auto& entry) { return !entry.second.view.expired(); }));
}

void ImageLoader::cancel(const uikit::UIImageView& imageView) {
    auto found = pending_.find(&imageView);
    if (found == pending_.end()) {
        return;
    }
    if (found->second.task) {
        found->second.task->cancel();
    }
    pending_.erase(found);
}

void ImageLoader::setImage(const std::shared_ptr<uikit::UIImageView>& imageView, const foundation::URL& url,
                           ImageLoadOptions options) {
    if (!imageView) {
        return;
    }
    // Cancelling first makes this load replace any pending one, even when the image then comes
    // from a cache.
    cancel(*imageView);
    forgetGoneViews();

    const std::string key = url.absoluteString();
    auto cached = cache_.memoryImage(key);
    if (!cached) {
        cached = cache_.diskImage(key);
    }
    if (cached) {
        imageView->setImage(*cached);
        return;
    }
    // A non-http URL that missed both caches is not fetched and leaves the view unchanged.
    if (!isHTTP(url)) {
        return;
    }

    // Ids start at 1 and grow with each download, telling this load from a later one for the same
    // view.
    const std::uint64_t id = nextId_++;
    const uikit::UIImageView* viewKey = imageView.get();
    Pending& pending = pending_[viewKey];
    pending.id = id;
    pending.view = imageView;
    // The answer holds the loader only: a view that goes away drops its image with it.
    net::HTTPRequest request = net::HTTPRequest::get(key);
    request.maxBodyBytes = maxImageBytes;
    request.timeout = downloadDeadline;
    pending.task = net::HTTPClient::shared().send(
        std::move(request), [this, viewKey, id, key, options](net::HTTPResult<net::HTTPResponse> result) {
            std::optional<uikit::UIImage> image;
            ImageCache::Bytes bytes;
            // Only a 2xx answer gives bytes; another status or an error reaches finish with no
            // image.
            if (result && result.value().statusCode >= 200 && result.value().statusCode < 300) {
                bytes = std::move(result).value().body;
                image = uikit::UIImage::fromData(bytes);
            }
            finish(viewKey, id, key, options, std::move(image), std::move(bytes));
        });
}

void ImageLoader::finish(const uikit::UIImageView* key, std::uint64_t id, const std::string& urlText,
                         const ImageLoadOptions& options, std::optional<uikit::UIImage> image,
                         ImageCache::Bytes bytes) {
    std::shared_ptr<uikit::UIImageView> view;
    // A different id means the view has started another load, so this stale answer leaves that
    // entry alone.
    if (auto found = pending_.find(key); found != pending_.end() && found->second.id == id) {
        view = found->second.view.lock();
        pending_.erase(found);
    }
    if (!image) {
        return;
    }
    // What was downloaded is worth keeping even when its view has moved on to another image.
    cache_.store(urlText, *image,
                 options.cacheOriginalImage ? std::optional<ImageCache::Bytes>(std::move(bytes)) : std::nullopt);
    if (!view) {
        return;
    }
    // A missing, zero or negative fade sets the image at once.
    if (!options.fadeDuration || *options.fadeDuration <= 0) {
        view->setImage(*image);
        return;
    }
    uikit::UIView::animate(
        *options.fadeDuration, 0, uikit::UIViewAnimationOptions::TransitionCrossDissolve,
        [view, picture = *image] { view->setImage(picture); }, nullptr);
}

void ImageLoader::forgetGoneViews() {
    std::erase_if(pending_, [](const auto& entry) {
        if (!entry.second.view.expired()) {
            return false;
        }
        if (entry.second.task) {
            entry.second.task->cancel();
        }
        return true;
    });
}

}  // namespace platform::imageloader
