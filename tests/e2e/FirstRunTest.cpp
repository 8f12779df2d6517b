// A fresh install reaches the home page through the first-run screens, by clicking alone.
#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

// The language screen as the storyboard lays it out in a 390-point-wide window: rows of 56 points
// below the title, a radio circle of 24 points at the left of each, the confirm button at the foot.
constexpr int listTop = 116;
constexpr int rowHeight = 56;
constexpr int languageRows = 8;  // the stand-in's list
constexpr int circleX = 36;
constexpr int circleRadius = 12;
constexpr int continueX = 195;
constexpr int continueY = 784;

int rowY(int row) { return listTop + row * rowHeight + rowHeight / 2; }

// Every row shows its ring: a drawn edge on the row's light background (white, or grey when the
// row is selected).
bool pickerShown(const WindowPicture& picture) {
    for (int row = 0; row < languageRows; ++row) {
        const Rgb edge = picture.at(circleX - circleRadius + 1, rowY(row));
        const Rgb outside = picture.at(circleX - circleRadius - 4, rowY(row));
        const Rgb before = picture.at(circleX - circleRadius - 8, rowY(row));
        if (outside.r < 200 || !near(outside, before, 4) || near(edge, outside, 40)) return false;
    }
    return true;
}

bool circleFilled(const WindowPicture& picture, int row) { return near(picture.at(circleX, rowY(row)), themeOrange, 40); }

// The rows whose circle is filled.
std::vector<int> filledRows(const WindowPicture& picture) {
    std::vector<int> rows;
    for (int row = 0; row < languageRows; ++row) {
        if (circleFilled(picture, row)) rows.push_back(row);
    }
    return rows;
}

struct Ending {
    const char* name;
    const char* button;      // on the onboarding page
    const char* closedLine;  // what the app prints as the page closes itself
};

class DefaultVariantFirstRun : public WindowTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(DefaultVariantFirstRun, PickerThenOnboardingThenTheHomePage) {
    const std::string variant = "com.dovrel.tessaly";
    session.setPlan({{"onboarding", json::array({{{"locate", json::array({"saveAnswers", "skip"})}}})},
                     {"anime-pixmo-prompt", json::array({{{"locate", json::array({"copy"})}}})}});
    open(variant);

    // The language screen, full screen, with the list from the endpoint and English marked.
    WindowPicture shown = user.waitForPicture(pickerShown);
    keep(shown, "1-picker");
    ASSERT_TRUE(pickerShown(shown)) << session.transcript();
    EXPECT_EQ(filledRows(shown), std::vector<int>{0});

    // A full-screen screen is not closed like a sheet.
    user.key("Escape");
    user.drag(continueX, rowY(1), continueX, rowY(7));
    shown = user.waitForPicture(pickerShown, 2s);
    EXPECT_TRUE(pickerShown(shown));
    EXPECT_EQ(filledRows(shown), std::vector<int>{0}) << "a drag is no click on a row";

    // A click on a circle flips that circle alone; a click on a row marks that row alone.
    user.click(circleX, rowY(2));
    shown = user.waitForPicture([](const WindowPicture& p) { return circleFilled(p, 2); });
    EXPECT_EQ(filledRows(shown), (std::vector<int>{0, 2}));
    user.click(200, rowY(1));
    shown = user.waitForPicture([](const WindowPicture& p) { return filledRows(p) == std::vector<int>{1}; });
    keep(shown, "2-row-marked");
    EXPECT_EQ(filledRows(shown), std::vector<int>{1}) << "only the marked row's circle is filled";

    // Continue: the app takes the language and rebuilds its screens; the onboarding page follows.
    user.click(continueX, continueY);
    const PageReport located = expectLocated(GetParam().button);
    EXPECT_TRUE(session.waitForLine("debug: lang2")) << session.transcript();
    clickLocated(located.detail[GetParam().button]);
    ASSERT_TRUE(session.waitForLine(GetParam().closedLine)) << session.transcript();

    // The home page alone: no language screen drawn over it, and it takes the next click.
    const json copy = expectLocated("copy").detail["copy"];
    const auto homeShown = [&](const WindowPicture& p) { return !pickerShown(p) && shareNear(p, copy, themeOrange) > 0.05; };
    shown = user.waitForPicture(homeShown);
    keep(shown, "3-home");
    EXPECT_FALSE(pickerShown(shown)) << "the language screen is still drawn";
    ASSERT_TRUE(homeShown(shown)) << "the home page does not show\n" << session.transcript();
    clickLocated(copy);
    EXPECT_TRUE(session.waitForLine("bridge.pravix.invalid/copy/")) << session.transcript();

    session.stopApp();
    platform::foundation::UserDefaults defaults(session.dataDirectory(), variant);
    EXPECT_EQ(defaults.stringForKey("selected_language").value_or(""), "es");
}

INSTANTIATE_TEST_SUITE_P(Endings, DefaultVariantFirstRun,
                         ::testing::Values(Ending{"SaveAnswers", "saveAnswers", " parameters can be saved"},
                                           Ending{"Skip", "skip", "/skip/"}),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

// The recipe variant asks no language: the onboarding page, then the home page in its tab bar.
TEST_F(WindowTest, RecipeVariantFirstRunEndsOnTheHomePage) {
    const std::string variant = "com.dovrel.halbrin";
    session.setPlan({{"onboarding", json::array({{{"locate", json::array({"saveAnswers"})}}})},
                     {"home", json::array({{{"locate", json::array({"generate"})}}})}});
    open(variant);
    const PageReport located = expectLocated("saveAnswers");
    clickLocated(located.detail["saveAnswers"]);
    ASSERT_TRUE(session.waitForLine(" parameters can be saved")) << session.transcript();

    // The home page's own button shows, and takes the next click.
    const json generate = expectLocated("generate").detail["generate"];
    const auto homeShown = [&](const WindowPicture& p) { return shareNear(p, generate, themeOrange) > 0.3; };
    const WindowPicture shown = user.waitForPicture(homeShown);
    keep(shown, "home");
    ASSERT_TRUE(homeShown(shown)) << "the home page does not show\n" << session.transcript();
    clickLocated(generate);
    EXPECT_TRUE(session.waitForLine("bridge.pravix.invalid/generate/")) << session.transcript();
}

}  // namespace
}  // namespace pravix::e2e
