#pragma once

#include "Platform/UIKit/UIImage.h"

#include <cairo.h>

#include <cstdint>
#include <map>

namespace pravix::desktop {

// Cairo surfaces of the model's images, made once per bitmap. An entry keeps its image (and so
// its pixels) alive; entries not drawn for a while are dropped by sweep().
class ImageSurfaceCache {
public:
    ImageSurfaceCache() = default;
    ~ImageSurfaceCache();
    ImageSurfaceCache(const ImageSurfaceCache&) = delete;
    ImageSurfaceCache& operator=(const ImageSurfaceCache&) = delete;

    // The image as a premultiplied ARGB surface of its pixel size; owned by the cache.
    cairo_surface_t* surface(const platform::uikit::UIImage& image);
    // Ends a frame: drops the surfaces not used in the last `keepFrames` frames.
    void sweep(std::uint64_t keepFrames = 120);

private:
    struct Entry {
        platform::uikit::UIImage image;
        cairo_surface_t* surface = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::map<const void*, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace pravix::desktop
