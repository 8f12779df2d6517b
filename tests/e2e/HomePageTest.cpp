// Every variant starts on its home page, loaded from the app's resources with the common query.
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

struct HomeCase {
    const char* variant;
    const char* page;
    const char* themeColour;
};

const HomeCase homeCases[] = {
    {"com.dovrel.tessaly", "anime-pixmo-prompt", "ff6f5e"}, {"com.dovrel.brimwell", "anime-pixmo-prompt", "ff6f5e"},
    {"com.dovrel.quenfor", "anime-pixmo-prompt", "ff6f5e"}, {"com.dovrel.morrant", "anime-pixmo-prompt", "ff6f5e"},
    {"com.dovrel.ostvig", "anime-pixmo-prompt", "ff6f5e"},  {"com.dovrel.kelpiro", "anime-pixmo-prompt", "ff6f5e"},
    {"com.dovrel.suvane", "anime-pixmo-prompt", "ff6f5e"},  {"com.dovrel.zentaro", "anime-pixmo-prompt", "ff6f5e"},
    {"com.dovrel.wuldane", "anime-pixmo-prompt", "ff6f5e"}, {"com.dovrel.ebbrand", "anime-pixmo-prompt", "000000"},
    {"com.dovrel.glasfen", "anime-pixmo-prompt", "ff6f5e"}, {"com.dovrel.ruxmoor", "anime-pixmo-prompt", "ff6f5e"},
    {"com.dovrel.fenwoth", "anime-pixmo-prompt", "ff6f5e"}, {"com.dovrel.halbrin", "home", "ff6f5e"},
    {"com.dovrel.nivomar", "image-enhance-home", "ff6f5e"},
};

void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.variant; }

class HomePage : public E2eTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomePage, LoadsWithTheCommonQuery) {
    const HomeCase& want = GetParam();
    launch(want.variant);
    const PageReport loaded = expectReport("loaded");
    ASSERT_TRUE(loaded.detail.is_object()) << session.transcript();
    EXPECT_EQ(loaded.detail.value("page", ""), want.page);

    // The query as the app builds it for a fresh install that has answered its first-run questions.
    const std::string search = loaded.detail.value("search", "");
    const std::regex query("\\?appname=" + std::regex_replace(want.variant, std::regex("\\."), "\\.") +
                           "&apptitle=Pravix&loadcount=1&lang=en&simcountry=[A-Za-z]*&iOS(&notch)?(&notif)?(&dark)?"
                           "&datanew=true&themeColour=" + want.themeColour);
    EXPECT_TRUE(std::regex_match(search, query)) << search;
    EXPECT_TRUE(session.sawLine("\U0001F4C4: MAIN")) << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(Variants, HomePage, ::testing::ValuesIn(homeCases),
                         [](const ::testing::TestParamInfo<HomeCase>& param) {
                             std::string name = param.param.variant;
                             return name.substr(name.rfind('.') + 1);
                         });

class QuietStart : public E2eTest {};

// Started as the tests and scripts/run.sh start it under Xvfb (no session bus, so no accessibility
// bus), the app prints nothing of GTK's or WebKit's about the buses, or any other warning.
TEST_F(QuietStart, NoWarningsUnderXvfb) {
    launch("com.dovrel.tessaly");
    expectLoaded("anime-pixmo-prompt");
    session.stopApp();
    std::ostringstream errors;
    errors << std::ifstream(session.workDirectory() / "app.err").rdbuf();
    EXPECT_EQ(errors.str().find("WARNING"), std::string::npos) << errors.str();
    EXPECT_EQ(errors.str().find("CRITICAL"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace pravix::e2e
