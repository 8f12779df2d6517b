// The settings screen in the real window: opened from the page, used with the mouse.
#include <filesystem>
#include <thread>

#include "tests/e2e/E2eTest.h"
#include "tests/e2e/WindowDriver.h"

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

bool isDark(const WindowPicture::Pixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

// Where the test keeps its picture of the screen: beside the build's other outputs.
std::filesystem::path pictureFolder() {
    const std::filesystem::path folder = PRAVIX_E2E_PICTURES_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

using SettingsScreen = E2eTest;

TEST_F(SettingsScreen, OpensFromThePageAndItsPrivacyRowShowsTheLegalPage) {
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"click", "settings"}}})}});
    launch("com.dovrel.tessaly");
    expectLoaded("anime-pixmo-prompt");
    ASSERT_TRUE(session.waitForLine("/settings")) << session.transcript();

    WindowDriver driver;
    ASSERT_TRUE(driver.connected()) << driver.problem();
    ASSERT_TRUE(driver.findWindowOf(*session.appProcessId())) << driver.problem();

    // The sheet is up once the first row's icon shows on its black backing.
    bool up = false;
    for (int attempt = 0; attempt < 150 && !up; ++attempt) {
        const auto strip = driver.picture(firstIconX - 12, firstIconY, 25, 1);
        up = strip && isDark(strip->at(0, 0)) && isDark(strip->at(24, 0));
        if (!up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(up) << "the settings list did not show\n" << session.transcript();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the last frame settle
    const auto shown = driver.picture();
    ASSERT_TRUE(shown);
    const auto picture = pictureFolder() / "settings-screen.png";
    EXPECT_TRUE(shown->save(picture)) << picture;
    // The icon is drawn in white on its backing.
    int light = 0;
    for (int y = firstIconY - 10; y < firstIconY + 10; ++y) {
        for (int x = firstIconX - 10; x < firstIconX + 10; ++x) {
            light += shown->at(x, y).r > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20) << "the Preferences icon on its backing";

    const std::size_t before = session.reports().empty() ? 0 : session.reports().back().line;
    ASSERT_TRUE(driver.click(195, privacyPolicyY)) << driver.problem();
    const auto line = session.waitForLine("\u2728https://bridge.pravix.invalid/wellness/privacy.php?", before);
    ASSERT_TRUE(line) << "the article screen did not load the privacy page\n" << session.transcript();
    EXPECT_TRUE(session.sawLine("/wellness/privacy.php?appname=com.dovrel.tessaly&apptitle="));
    EXPECT_TRUE(session.sawLine("&lang=en&"));
    EXPECT_FALSE(session.sawLine("/wellness/terms.php"));
}

}  // namespace
}  // namespace pravix::e2e
