#pragma once

#include <string>

#include "tests/e2e/DesktopUser.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {

// The theme colour of the variants these tests run (0xFF6F5E).
inline constexpr Rgb themeOrange{255, 111, 94};

// A test that uses the app's window as a person does: it clicks, turns the wheel, drags, types and
// resizes through the X server, and looks at what the window shows. Pictures it keeps go to
// DesktopUser::picturesFolder(), named after the test.
class WindowTest : public E2eTest {
protected:
    // Starts the variant (first-run answers as the test has set them) and waits for its window.
    void open(const std::string& variant) {
        ASSERT_TRUE(session.launch(variant)) << session.problem();
        ASSERT_TRUE(user.findWindow(variant)) << "no window\n" << session.transcript();
    }

    // The first report of a page's plan step {"locate": [...]} that has `id`, at or after line `from`.
    PageReport expectLocated(const std::string& id, std::size_t from = 0) {
        while (auto report = session.waitForReport("located", from)) {
            if (report->detail.contains(id)) return *report;
            from = report->line + 1;
        }
        ADD_FAILURE() << "no page located \"" << id << "\"\n" << session.transcript();
        return {};
    }

    // Clicks the middle of an element that a page's plan located ({"x", "y", "width", "height"}).
    void clickLocated(const nlohmann::json& rect) {
        ASSERT_TRUE(rect.is_object()) << rect.dump();
        const int x = static_cast<int>(rect.value("x", 0.0) + rect.value("width", 0.0) / 2);
        const int y = static_cast<int>(rect.value("y", 0.0) + rect.value("height", 0.0) / 2);
        const WindowPicture shown = user.picture();
        ASSERT_TRUE(x > 0 && y > 0 && x < shown.width() && y < shown.height())
            << "the element lies outside the window: " << rect.dump();
        user.click(x, y);
    }

    // The share of a located element's pixels that are near `colour` (a button in the theme
    // colour shows itself this way, whatever its font).
    static double shareNear(const WindowPicture& picture, const nlohmann::json& rect, Rgb colour) {
        const int x0 = static_cast<int>(rect.value("x", 0.0));
        const int y0 = static_cast<int>(rect.value("y", 0.0));
        const int x1 = x0 + static_cast<int>(rect.value("width", 0.0));
        const int y1 = y0 + static_cast<int>(rect.value("height", 0.0));
        int hits = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (near(picture.at(x, y), colour, 40)) ++hits;
            }
        }
        const int area = (x1 - x0) * (y1 - y0);
        return area > 0 ? static_cast<double>(hits) / area : 0;
    }

    // Keeps `picture` as "<suite>.<test>-<step>.png".
    void keep(const WindowPicture& picture, const std::string& step) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + step + ".png";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        picture.save(DesktopUser::picturesFolder() / name);
    }

    DesktopUser user;
};

}  // namespace pravix::e2e
