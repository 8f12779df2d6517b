#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

// A decoded bitmap (PNG, JPEG and whatever else gdk-pixbuf reads). Copies share the pixels.
class UIImage {
public:
    using Data = std::vector<std::uint8_t>;

    // Empty when the bytes are not an image. Scale 1.
    static std::optional<UIImage> fromData(const Data& bytes, CGFloat scale = 1);
    // Empty when the file is missing or not an image. A name ending in "@2x" or "@3x" before the
    // extension sets the scale.
    static std::optional<UIImage> fromFile(const std::filesystem::path& path);
    // An image of the app's image resources (the main bundle's named images); empty when missing.
    // Of "<name>@3x", "<name>@2x" and "<name>" (1x) it takes the one drawn for the main screen's
    // scale, else the nearest sharper one, else the nearest coarser one.
    static std::optional<UIImage> named(const std::string& name);

    // Size in points (pixels divided by scale).
    CGSize size() const;
    int pixelWidth() const;
    int pixelHeight() const;
    CGFloat scale() const;

    // Re-encoded bytes; empty when encoding fails. `quality` from 0 to 1.
    std::optional<Data> pngData() const;
    std::optional<Data> jpegData(double quality) const;

    // Straight (non-premultiplied) RGBA, 8 bits per channel, rows of `pixelWidth() * 4` bytes;
    // for the renderer.
    const std::vector<std::uint8_t>& rgbaPixels() const;

    // Same pixels (shared), not a pixel comparison.
    friend bool operator==(const UIImage& a, const UIImage& b) { return a.bitmap_ == b.bitmap_; }

private:
    struct Bitmap;
    explicit UIImage(std::shared_ptr<const Bitmap> bitmap) : bitmap_(std::move(bitmap)) {}
    std::shared_ptr<const Bitmap> bitmap_;
};

}  // namespace platform::uikit
