// `--screenshot`: the picture is written once the loaded page shows, and a window that shows
// nothing (one colour all over) is no picture: the app says so and exits with a failure.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "tests/e2e/DesktopUser.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

class Screenshot : public E2eTest {
protected:
    // A variant without ads: its home page fills the window, with nothing drawn around it.
    static constexpr const char* variant = "com.dovrel.glasfen";

    std::filesystem::path picture() const { return session.workDirectory() / "picture.png"; }

    std::optional<int> run() {
        // The exit code is what counts here; what the system libraries leave allocated at exit
        // would turn it into an abort in the sanitizer build.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        session.seedFirstRunAnswers(variant);
        if (!session.launch(variant, {"--screenshot", picture().string()})) {
            ADD_FAILURE() << session.problem();
            return std::nullopt;
        }
        return session.waitForAppExit(patience);
    }
};

TEST_F(Screenshot, APageThatShowsIsWrittenAsAPicture) {
    const auto status = run();
    ASSERT_TRUE(status) << "the app did not end by itself\n" << session.transcript();
    EXPECT_EQ(*status, 0) << session.transcript();
    std::ifstream file(picture(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Screenshot, AWindowOfOneColourIsNoPicture) {
    session.writeResource("Pages/anime-pixmo-prompt.html",
                          "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\"></body></html>");
    const auto status = run();
    ASSERT_TRUE(status) << "the app did not end by itself\n" << session.transcript();
    EXPECT_NE(*status, 0) << session.transcript();
    EXPECT_FALSE(std::filesystem::exists(picture()));
    EXPECT_NE(session.errorOutput().find("no screenshot: the window is blank"), std::string::npos)
        << session.errorOutput();
}

// The colour of a pixel of a PNG file; nothing when the file cannot be read.
std::optional<Rgb> pixelOfPNG(const std::filesystem::path& file, int x, int y) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    std::optional<Rgb> colour;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(surface) &&
        y < cairo_image_surface_get_height(surface)) {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
        colour = Rgb{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                     static_cast<int>(pixel & 0xff)};
    }
    cairo_surface_destroy(surface);
    return colour;
}

// A page with the stand-in's sample images: the picture shows the images, not the empty boxes that
// wait for them. Each image is large (decoding takes its time) and sits in a grey box.
TEST_F(Screenshot, ThePictureShowsThePagesImages) {
    std::string images;
    for (int number = 1; number <= 2; ++number) {
        images += "<img src=\"" + session.sampleImage(number) +
                  "\" style=\"display:block;width:180px;height:180px;margin:10px;background:#cccccc\">";
    }
    session.writeResource("Pages/anime-pixmo-prompt.html",
                          "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\"><p>Sample images</p>" + images +
                              "</body></html>");
    const auto status = run();
    ASSERT_TRUE(status) << "the app did not end by itself\n" << session.transcript();
    ASSERT_EQ(*status, 0) << session.transcript();
    // The middle of each box: sample 1 is blue (#4a90e2), sample 2 green (#50e3c2).
    const auto first = pixelOfPNG(picture(), 100, 40 + 10 + 90);
    const auto second = pixelOfPNG(picture(), 100, 40 + 10 + 180 + 20 + 90);
    ASSERT_TRUE(first && second) << picture();
    std::filesystem::copy_file(picture(), DesktopUser::picturesFolder() / "Screenshot.ThePictureShowsThePagesImages.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(near(*first, Rgb{0x4a, 0x90, 0xe2})) << first->r << "," << first->g << "," << first->b;
    EXPECT_TRUE(near(*second, Rgb{0x50, 0xe3, 0xc2})) << second->r << "," << second->g << "," << second->b;
}

}  // namespace
}  // namespace pravix::e2e
