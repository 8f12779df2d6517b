// The settings screen in the real window: opened from the page, used with the mouse and the keyboard.
#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

// Where the settings screen's rows lie in the window (points, which are pixels in the test's X
// server): the sheet starts 10 points down, its list 80 points below that, and the rows are 62
// points high with 25-point spacers between the groups.
constexpr int listTop = 10 + 80;
constexpr int rowHeight = 62;
constexpr int spacerHeight = 25;
// The black backing of the first row's icon.
constexpr int firstIconX = 24 + 16;
constexpr int firstIconY = listTop + 15 + 16;
// Preferences, Language, two spacers, Rate us, Tell a friend, a spacer, Terms of use, then Privacy policy.
constexpr int privacyPolicyY = listTop + 5 * rowHeight + 3 * spacerHeight + rowHeight / 2;

// The middle of the article screen's close control.
constexpr int closeX = 340 + 18;
constexpr int closeY = 50 + 18;

bool isDark(const Rgb& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

// The settings list shows: the first row's icon backing is there.
bool settingsShown(const WindowPicture& picture) {
    return isDark(picture.at(firstIconX - 12, firstIconY)) && isDark(picture.at(firstIconX + 12, firstIconY));
}

// A sheet leaves a strip of the page above it, dimmed.
bool sheetShown(const WindowPicture& picture) {
    const Rgb strip = picture.at(picture.width() / 2, 4);
    return strip.r < 215 && strip.r > 120;
}

using SettingsScreen = WindowTest;

TEST_F(SettingsScreen, OpensFromThePageItsPrivacyRowShowsTheLegalPageAndEscapeClosesIt) {
    session.seedFirstRunAnswers("com.dovrel.tessaly");
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"click", "settings"}}})}});
    open("com.dovrel.tessaly");
    expectLoaded("anime-pixmo-prompt");
    ASSERT_TRUE(session.waitForLine("/settings")) << session.transcript();

    // The list shows, with the first row's icon drawn in white on its backing.
    const auto iconShown = [](const WindowPicture& p) {
        int light = 0;
        for (int y = firstIconY - 10; y < firstIconY + 10; ++y) {
            for (int x = firstIconX - 10; x < firstIconX + 10; ++x) {
                light += p.at(x, y).r > 200 ? 1 : 0;
            }
        }
        return light > 20;
    };
    WindowPicture shown = user.waitForPicture([&](const WindowPicture& p) { return settingsShown(p) && iconShown(p); });
    keep(shown, "opened");
    ASSERT_TRUE(settingsShown(shown)) << "the settings list did not show\n" << session.transcript();
    EXPECT_TRUE(iconShown(shown)) << "the Preferences icon on its backing";
    // The icon shows where the sheet comes to rest: this is the finished screen.
    const auto picture = DesktopUser::picturesFolder() / "settings-screen.png";
    EXPECT_TRUE(shown.save(picture)) << picture;

    const std::size_t before = session.reports().empty() ? 0 : session.reports().back().line;
    user.click(195, privacyPolicyY);
    const auto line = session.waitForLine("\u2728https://bridge.pravix.invalid/wellness/privacy.php?", before);
    ASSERT_TRUE(line) << "the article screen did not load the privacy page\n" << session.transcript();
    EXPECT_TRUE(session.sawLine("/wellness/privacy.php?appname=com.dovrel.tessaly&apptitle="));
    EXPECT_TRUE(session.sawLine("&lang=en&"));
    EXPECT_FALSE(session.sawLine("/wellness/terms.php"));

    // The legal page covers the window and closes on its own close control (the top right "\u2715"),
    // not on Escape, which leaves the settings list; Escape then closes the list's sheet, which
    // leaves the home page with nothing over it.
    shown = user.waitForPicture([](const WindowPicture& p) { return !settingsShown(p); });
    keep(shown, "legal-page");
    // The close control shows (a custom button's title is white unless its scene gives a colour).
    int dark = 0;
    for (int y = closeY - 10; y < closeY + 10; ++y) {
        for (int x = closeX - 10; x < closeX + 10; ++x) {
            dark += isDark(shown.at(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the legal page's close control cannot be seen";
    user.key("Escape");
    // The app handles the key before it draws the window's next size, and has drawn whatever the key
    // started by the size after that: the window grows twice, and the second picture tells.
    const int width = shown.width();
    const int height = shown.height();
    const auto grownAndDrawn = [&](int grown) {
        user.resize(width, grown);
        // The app has drawn the whole window at its new size: the strip it gained shows what is above
        // it, and nothing is left black at the top (what the X server shows where the app has not
        // drawn yet).
        return user.waitForPicture([&](const WindowPicture& p) {
            const Rgb above = p.at(width / 2, height - 60);
            if (near(p.at(width / 2, 2), Rgb{0, 0, 0}, 8)) return false;
            for (int y = grown - 25; y < grown - 15; ++y) {
                for (int x = width / 2 - 5; x < width / 2 + 5; ++x) {
                    if (p.height() != grown || !near(p.at(x, y), above, 8)) return false;
                }
            }
            return true;
        });
    };
    ASSERT_EQ(grownAndDrawn(height + 40).height(), height + 40) << "the app drew no taller window\n" << session.transcript();
    shown = grownAndDrawn(height + 80);
    ASSERT_EQ(shown.height(), height + 80) << "the app drew no taller window\n" << session.transcript();
    keep(shown, "after-escape");
    EXPECT_FALSE(settingsShown(shown)) << "Escape closed a full-screen page";
    user.resize(width, height);
    user.click(closeX, closeY);
    shown = user.waitForPicture(settingsShown);
    keep(shown, "legal-page-closed");
    ASSERT_TRUE(settingsShown(shown)) << "the settings list is not back\n" << session.transcript();
    user.key("Escape");
    shown = user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p) && !settingsShown(p); });
    keep(shown, "home-again");
    EXPECT_FALSE(sheetShown(shown)) << "a sheet is still over the home page";
    EXPECT_FALSE(settingsShown(shown)) << "the settings list is still there";
}

// Where the first row's icon backing starts, from the left: the list's margin shows in it.
int firstIconLeft(const WindowPicture& picture) {
    for (int x = 0; x < firstIconX + 16; ++x) {
        if (isDark(picture.at(x, firstIconY))) return x;
    }
    return -1;
}

// The list is laid out for the window's screen from the start: a resize there and back leaves
// its margins as they were.
TEST_F(SettingsScreen, AResizeThereAndBackKeepsTheListsMargins) {
    session.seedFirstRunAnswers("com.dovrel.tessaly");
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"click", "settings"}}})}});
    open("com.dovrel.tessaly");
    ASSERT_TRUE(session.waitForLine("/settings")) << session.transcript();
    const WindowPicture before = user.waitForPicture(settingsShown);
    ASSERT_TRUE(settingsShown(before)) << session.transcript();
    const int width = before.width();
    const int height = before.height();
    const int left = firstIconLeft(before);
    ASSERT_GT(left, 0);
    keep(before, "before");

    user.resize(width + 60, height + 40);
    user.waitForPicture([&](const WindowPicture& p) { return p.width() == width + 60 && settingsShown(p); });
    user.resize(width, height);
    const WindowPicture after = user.waitForPicture([&](const WindowPicture& p) {
        return p.width() == width && p.height() == height && settingsShown(p) && firstIconLeft(p) == left;
    });
    keep(after, "after");
    ASSERT_EQ(after.width(), width);
    EXPECT_EQ(firstIconLeft(after), left) << "the list's margin changed with the resize";
}

}  // namespace
}  // namespace pravix::e2e
