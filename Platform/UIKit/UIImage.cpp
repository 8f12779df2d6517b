/*
 * Decodes image bytes with gdk-pixbuf into a shared straight-RGBA bitmap with a point scale, and
 * re-encodes that bitmap to PNG or JPEG. named picks a bundle path by screen scale and calls
 * fromFile, which takes the scale from the file name and calls fromData; fromData copies the
 * decoded pixbuf out through toRgba. Pixbufs and loaders are released inside each call, so an
 * image holds only its own copy of the pixels.
 */
#include "Platform/UIKit/UIImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform::uikit {

// Held through a shared pointer to const, so copies of an image share one bitmap and none of them
// can change it.
struct UIImage::Bitmap {
    int width = 0;
    int height = 0;
    CGFloat scale = 1;
    std::vector<std::uint8_t> rgba;
};

namespace {

// Lets a unique_ptr drop the pixbuf's GObject reference on every return path of encode.
struct PixbufDeleter {
    void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// Straight RGBA copy of a decoded pixbuf (8-bit RGB, with or without alpha).
std::vector<std::uint8_t> toRgba(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    // The output is tightly packed at 4 bytes per pixel whatever the source stride; e.g. a
    // 3-channel 2 by 1 image gives 8 bytes, each alpha 255.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by rowstride, which can be larger than width times channels because of
        // row padding.
        const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const guchar* px = row + static_cast<std::ptrdiff_t>(x) * channels;
            auto* dst = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            dst[0] = px[0];
            dst[1] = px[1];
            dst[2] = px[2];
            dst[3] = channels == 4 ? px[3] : 255;
        }
    }
    return out;
}

std::optional<UIImage::Data> encode(const std::vector<std::uint8_t>& rgba, int width, int height, bool alpha,
                                    const char* type, const char* optionKey, const char* optionValue) {
    // A zero or negative size yields nothing before any pixbuf is made.
    if (width <= 0 || height <= 0) return std::nullopt;
    const int channels = alpha ? 4 : 3;
    PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
    if (!pixbuf) return std::nullopt;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The source always has 4 bytes per pixel; without alpha only the first three are
            // copied, so alpha is dropped.
            const auto* src = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            guchar* dst = pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * channels;
            for (int c = 0; c < channels; ++c) dst[c] = src[c];
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    // The save call takes key/value option pairs ended by a null, so the one-option and no-option
    // forms are separate calls.
    const gboolean ok = optionKey ? gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, &error, optionKey,
                                                              optionValue, nullptr)
                                  : gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, &error, nullptr);
    if (!ok) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    // The encoder's buffer is copied into owned bytes before g_free releases it.
    UIImage::Data data(reinterpret_cast<const std::uint8_t*>(buffer), reinterpret_cast<const std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return data;
}

}  // namespace

std::optional<UIImage> UIImage::fromData(const Data& bytes, CGFloat scale) {
    // Empty input returns nothing without creating a loader.
    if (bytes.empty()) return std::nullopt;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
    // A write error is freed and cleared so that close can report its own error into the same
    // variable.
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Close even after a failed write, or the loader complains when it is finalised.
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error) g_error_free(error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<UIImage> image;
    // Only 8-bit RGB pixbufs are taken, the layout toRgba reads; anything else gives an empty
    // result.
    if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = gdk_pixbuf_get_width(pixbuf);
        bitmap->height = gdk_pixbuf_get_height(pixbuf);
        // A zero or negative scale falls back to 1.
        bitmap->scale = scale > 0 ? scale : 1;
        bitmap->rgba = toRgba(pixbuf);
        image = UIImage(std::move(bitmap));
    }
    // The pixbuf from the loader belongs to the loader, so releasing the loader also releases it.
    g_object_unref(loader);
    return image;
}

std::optional<UIImage> UIImage::fromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string stem = path.stem().string();
    CGFloat scale = 1;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) scale = 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) scale = 3;
    return fromData(bytes, scale);
}

std::optional<UIImage> UIImage::named(const std::string& name) {
    const auto& bundle = foundation::Bundle::main();
    // The variant drawn for the screen's scale first ("<name>@2x" on a 2x screen, the plain name
    // standing for 1x), then the sharper ones, then the coarser ones.
    const std::string_view text = name;
    const bool hasExtension = text.ends_with(".png") || text.ends_with(".jpg") || text.ends_with(".jpeg");
    // The screen scale is rounded up and clamped to 1..3; on a 2x screen the order tried is 2, 3,
    // 1.
    const int screenScale = std::clamp(static_cast<int>(std::ceil(UIScreen::main().scale())), 1, 3);
    std::vector<int> scales;
    for (int s = screenScale; s <= 3; ++s) scales.push_back(s);
    for (int s = screenScale - 1; s >= 1; --s) scales.push_back(s);
    for (const int s : scales) {
        // A name that already has an extension is looked up only as given, at 1x.
        if (hasExtension && s != 1) continue;
        const auto path = bundle.imagePathNamed(s == 1 ? name : name + "@" + std::to_string(s) + "x");
        // The search stops at the first path that exists, and that file's fromFile result is
        // returned as it is.
        if (path) return fromFile(*path);
    }
    return std::nullopt;
}

// Points are pixels over scale: 100 pixels at scale 2 give 50 points.
CGSize UIImage::size() const { return {bitmap_->width / bitmap_->scale, bitmap_->height / bitmap_->scale}; }
int UIImage::pixelWidth() const { return bitmap_->width; }
int UIImage::pixelHeight() const { return bitmap_->height; }
CGFloat UIImage::scale() const { return bitmap_->scale; }
const std::vector<std::uint8_t>& UIImage::rgbaPixels() const { return bitmap_->rgba; }

std::optional<UIImage::Data> UIImage::pngData() const {
    return encode(bitmap_->rgba, bitmap_->width, bitmap_->height, true, "png", nullptr, nullptr);
}

std::optional<UIImage::Data> UIImage::jpegData(double quality) const {
    // JPEG has no alpha: the colour channels are kept as they are.
    const int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
    const std::string value = std::to_string(std::max(q, 1));
    return encode(bitmap_->rgba, bitmap_->width, bitmap_->height, false, "jpeg", "quality", value.c_str());
}

}  // namespace platform::uikit
