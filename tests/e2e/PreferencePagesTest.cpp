// The onboarding page of each kind, shown by the app until it has the user's answers.
#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

struct OnboardingCase {
    const char* variant;
    const char* page;
    const char* goal;  // one of the page's own choices
    const char* tone;
};

void PrintTo(const OnboardingCase& c, std::ostream* out) { *out << c.variant; }

const OnboardingCase onboardingCases[] = {
    {"com.dovrel.tessaly", "onboarding", "write better", "calm"},
    {"com.dovrel.glasfen", "commentGPT", "reviews", "kind"},
    {"com.dovrel.ruxmoor", "onboarding_CGPT", "keep it short", "warm"},
};

class Onboarding : public E2eTest, public ::testing::WithParamInterface<OnboardingCase> {};

TEST_P(Onboarding, AnswersFromThePageAreKept) {
    const OnboardingCase& want = GetParam();
    session.setPlan({{want.page, json::array({
        {{"set", {{"goal", want.goal}, {"tone", want.tone}}}},
        {{"click", "saveAnswers"}},
    })}});
    session.seedFirstRunAnswers(want.variant, /*onboardingToo=*/false);
    ASSERT_TRUE(session.launch(want.variant)) << session.problem();

    const PageReport loaded = expectLoaded(want.page);
    EXPECT_NE(loaded.detail.value("search", "").find("&pageType=onboarding"), std::string::npos)
        << loaded.detail.dump();
    // The answer is kept within the navigation that carries it; the screen then closes, page and all.
    ASSERT_TRUE(session.waitForLine(" parameters can be saved")) << session.transcript();
    session.stopApp();

    platform::foundation::UserDefaults defaults(session.dataDirectory(), want.variant);
    const json persona = json::parse(defaults.stringForKey("userPersonaFromOnboarding").value_or(""), nullptr, false);
    EXPECT_EQ(persona.value("goal", ""), want.goal) << persona.dump();
    EXPECT_EQ(persona.value("tone", ""), want.tone);
    // The answers stay percent-encoded, as the page sent them; decoded they are the same object.
    const std::string answers = defaults.stringForKey("onboardPrefs").value_or("");
    EXPECT_EQ(json::parse(percentDecoded(answers), nullptr, false), persona) << answers;
}

INSTANTIATE_TEST_SUITE_P(Pages, Onboarding, ::testing::ValuesIn(onboardingCases),
                         [](const ::testing::TestParamInfo<OnboardingCase>& param) {
                             std::string name = param.param.variant;
                             return name.substr(name.rfind('.') + 1);
                         });

}  // namespace
}  // namespace pravix::e2e
