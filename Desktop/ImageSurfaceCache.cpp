/*
 * Converts model images into premultiplied cairo surfaces and keeps each one until it has gone
 * unused for a number of frames. surface() keys entries by the address of an image's pixel buffer,
 * so images sharing one buffer share one surface. The entry's copy of the image keeps that buffer,
 * and so the key, alive. sweep() closes a frame and evicts stale entries.
 */
#include "Desktop/ImageSurfaceCache.h"

#include <cstring>

namespace pravix::desktop {

namespace {

cairo_surface_t* makeSurface(const platform::uikit::UIImage& image)
{
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure the error surface is returned as is, and the caller still owns it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return surface;
    }
    cairo_surface_flush(surface);
    const auto& rgba = image.rgbaPixels();
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            // Pixels missing from a short buffer become transparent instead of being read past its
            // end.
            if (i + 3 >= rgba.size()) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t a = rgba[i + 3];
            // Cairo wants premultiplied colour in native-endian 0xAARRGGBB words.
            const std::uint32_t r = rgba[i] * a / 255;
            const std::uint32_t g = rgba[i + 1] * a / 255;
            const std::uint32_t b = rgba[i + 2] * a / 255;
            // Example: RGBA (255, 128, 0, 128) gives r = 128, g = 64, b = 0, and the word
            // 0x80804000.
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

ImageSurfaceCache::~ImageSurfaceCache()
{
    for (auto& [key, entry] : entries_) {
        cairo_surface_destroy(entry.surface);
    }
}

cairo_surface_t* ImageSurfaceCache::surface(const platform::uikit::UIImage& image)
{
    const void* key = &image.rgbaPixels();
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        found = entries_.emplace(key, Entry{image, makeSurface(image), frame_}).first;
    }
    found->second.lastUsed = frame_;
    return found->second.surface;
}

void ImageSurfaceCache::sweep(std::uint64_t keepFrames)
{
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keepFrames 120, an entry last used in frame 10 survives the sweep that moves frame_
        // to 130 and is dropped by the one that moves it to 131.
        if (frame_ - it->second.lastUsed > keepFrames) {
            cairo_surface_destroy(it->second.surface);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pravix::desktop
