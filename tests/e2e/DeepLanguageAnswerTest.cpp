// A language answer nested as deep as the app reads JSON at all is kept, and read back at every
// later launch with every other setting: what one part of the app accepts, the settings store
// keeps and reads.
#include <fstream>

#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;

constexpr const char* variant = "com.dovrel.tessaly";
constexpr std::string_view favourites =
    R"([{"favId":"cat","favImageUrl":"https://img.example/a/cat.png","createdDate":1}])";

// The answer: the language list, and a member that brings the whole to `depth` levels.
json deepAnswer(int depth) {
    json deep = "bottom";
    for (int level = 2; level <= depth; ++level) {
        deep = json::array({deep});
    }
    return {{"languages", json::array({{{"code", "en"}, {"name", "English"}}, {{"code", "fr"}, {"name", "Français"}}})},
            {"deep", deep}};
}

PropertyList deepValue(int depth) {
    PropertyList deep("bottom");
    for (int level = 2; level <= depth; ++level) {
        deep = PropertyList(PropertyList::Array{deep});
    }
    return deep;
}

class DeepLanguageAnswer : public ::testing::TestWithParam<int> {
protected:
    AppSession session;
};

TEST_P(DeepLanguageAnswer, IsKeptAndEverySettingIsThereAtTheNextLaunches) {
    const int depth = GetParam();
    const auto answerFile = session.workDirectory() / "language-answer.json";
    std::ofstream(answerFile) << deepAnswer(depth).dump();
    ASSERT_TRUE(session.startEndpoints({"--language-answer", answerFile.string()})) << session.problem();
    // A user's settings, all but the language, so that the launch asks for the language list.
    {
        UserDefaults defaults(session.dataDirectory(), variant);
        defaults.set(std::string("%7B%22goal%22%3A%22e2e%22%7D"), "onboardPrefs");
        defaults.set(std::string("Ada"), "userName");
        defaults.set(std::string("ada@example.org"), "userEmail");
        defaults.set(std::string("g-1"), "googleUserId");
        defaults.set(PropertyList(PropertyList::Data(favourites.begin(), favourites.end())), "favorites");
    }

    ASSERT_TRUE(session.launch(variant, {"--headless"})) << session.problem();
    ASSERT_TRUE(session.waitForLine("JSON: {")) << session.transcript();
    session.stopApp();
    for (int launch = 2; launch <= 3; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        ASSERT_TRUE(session.launch(variant, {"--headless"})) << session.problem();
        ASSERT_TRUE(session.waitForLine("loadcount: ")) << session.transcript();
        session.stopApp();
    }
    for (const auto& line : session.outputLines()) {
        EXPECT_NE(line.rfind("UserDefaults: ", 0), 0u) << line;
        EXPECT_EQ(line.find("ONBOARDING"), std::string::npos) << "the first-run questions came back";
    }

    UserDefaults defaults(session.dataDirectory(), variant);
    EXPECT_EQ(defaults.stringForKey("selected_language"), "en");
    EXPECT_EQ(defaults.stringForKey("onboardPrefs"), "%7B%22goal%22%3A%22e2e%22%7D");
    EXPECT_EQ(defaults.stringForKey("userName"), "Ada");
    EXPECT_EQ(defaults.stringForKey("userEmail"), "ada@example.org");
    EXPECT_EQ(defaults.stringForKey("googleUserId"), "g-1");
    EXPECT_EQ(defaults.dataForKey("favorites"), PropertyList::Data(favourites.begin(), favourites.end()));
    const auto answer = defaults.dictionaryForKey("onboardData");
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->count("deep"));
    EXPECT_TRUE(answer->at("deep") == deepValue(depth));
    EXPECT_EQ(answer->at("languages").arrayIf()->size(), 2u);
}

// 300: deeper than the settings store once read; the limit itself: the deepest answer read at all.
INSTANTIATE_TEST_SUITE_P(Depths, DeepLanguageAnswer, ::testing::Values(300, platform::foundation::maxNestingDepth));

}  // namespace
}  // namespace pravix::e2e
