// pravix-render-icons: draws the app's line icons from their SVG sources.
//
//   pravix-render-icons SOURCE_DIR IMAGE_DIR
//
// Every SOURCE_DIR/<name>.svg, whose width and height give the icon's size in points, becomes
// IMAGE_DIR/<name>.png (1x), <name>@2x.png and <name>@3x.png. The PNGs are committed beside their
// sources (Pravix/Resources/Images and its Sources folder); run this after changing a source. It
// needs gdk-pixbuf's SVG loader (Debian: librsvg2-common).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool render(const std::filesystem::path& source, const std::filesystem::path& imageDir) {
    int width = 0;
    int height = 0;
    if (gdk_pixbuf_get_file_info(source.c_str(), &width, &height) == nullptr || width <= 0 || height <= 0) {
        std::cerr << "pravix-render-icons: cannot read " << source << " (is the SVG loader installed?)\n";
        return false;
    }
    const std::string name = source.stem().string();
    for (int scale = 1; scale <= 3; ++scale) {
        GError* error = nullptr;
        GdkPixbuf* pixbuf =
            gdk_pixbuf_new_from_file_at_scale(source.c_str(), width * scale, height * scale, FALSE, &error);
        const auto target = imageDir / (name + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png");
        const bool saved = pixbuf != nullptr && gdk_pixbuf_save(pixbuf, target.c_str(), "png", &error, nullptr);
        if (pixbuf != nullptr) {
            g_object_unref(pixbuf);
        }
        if (!saved) {
            std::cerr << "pravix-render-icons: " << target << ": " << (error != nullptr ? error->message : "failed")
                      << "\n";
            g_clear_error(&error);
            return false;
        }
    }
    std::cout << name << " " << width << "x" << height << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pravix-render-icons SOURCE_DIR IMAGE_DIR\n";
        return 2;
    }
    std::vector<std::filesystem::path> sources;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (entry.path().extension() == ".svg") {
            sources.push_back(entry.path());
        }
    }
    if (error || sources.empty()) {
        std::cerr << "pravix-render-icons: no SVG sources in " << argv[1] << "\n";
        return 1;
    }
    std::sort(sources.begin(), sources.end());
    bool ok = true;
    for (const auto& source : sources) {
        ok = render(source, argv[2]) && ok;
    }
    return ok ? 0 : 1;
}
