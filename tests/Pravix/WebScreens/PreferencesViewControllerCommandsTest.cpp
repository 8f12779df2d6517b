#include "Pravix/WebScreens/PreferencesViewController.h"

#include <gtest/gtest.h>

#include "Platform/UIKit/UIAlertController.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/PreferencePageCommands.h"
#include "tests/Pravix/WebScreens/PreferencesViewControllerTestFixture.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using Outcome = webkit::HeadlessWebEngine::DecisionOutcome;
using Safari = platform::safariservices::SFSafariViewController;

// {"goal":"create pictures"} and [1,2] as the pages encode them.
const std::string objectAnswer = "%7B%22goal%22%3A%22create%20pictures%22%7D";
const std::string objectDecoded = R"({"goal":"create pictures"})";
const std::string arrayAnswer = "%5B1%2C2%5D";

// Every navigation below starts from the onboarding page of the app's resources, unless a case
// says otherwise.
class PreferencesViewControllerCommandsTest : public test::PreferencesFixture {
protected:
    struct Result {
        Outcome outcome;
        bool dismissed;
    };

    Result navigate(const std::shared_ptr<PreferencesViewController>& screen, const std::string& target) {
        auto& page = engineOf(screen);
        page.simulateNavigation(url(target));
        drain();
        return {page.decisions().back().outcome, !presented(screen)};
    }

    static std::optional<std::string> stored(const std::string& key) {
        return foundation::UserDefaults::standard().stringForKey(key);
    }
    static void forgetAnswers() {
        foundation::UserDefaults::standard().removeObjectForKey("onboardPrefs");
        foundation::UserDefaults::standard().removeObjectForKey("userPersonaFromOnboarding");
    }
    static std::string bridge(const std::string& path) { return std::string("http://") + bridgeHost + path; }
};

TEST_F(PreferencesViewControllerCommandsTest, AnswersAndPathCommands) {
    struct Case {
        std::string variant;
        std::string target;
        Outcome outcome;
        bool dismissed;
        std::optional<std::string> onboardPrefs;
        std::optional<std::string> persona;
        std::optional<std::string> line;  // a console line the case must print
    };
    const std::string tessaly = "com.dovrel.tessaly";
    const std::vector<Case> cases = {
        // The answer URL stores the decoded answer, then its path command the encoded one.
        {tessaly, bridge("/changePref/" + objectAnswer), Outcome::cancelled, true, objectAnswer, objectDecoded,
         " parameters can be saved"},
        {tessaly, bridge("/changePref/" + arrayAnswer), Outcome::cancelled, false, "[1,2]", "[1,2]", "invalid Response"},
        // Answers that do not decode (not UTF-8) are stored as empty text; the path command then finds no answer.
        {tessaly, bridge("/changePref/%FF"), Outcome::cancelled, false, "", "", "invalid Response"},
        {tessaly, bridge("/changePrefFromChat/" + objectAnswer), Outcome::allowed, true, objectDecoded, objectDecoded,
         " parameters can be saved2"},
        // Path commands read the third part of any URL.
        {tessaly, "https://example.org/plan/" + objectAnswer, Outcome::cancelled, true, objectAnswer, std::nullopt,
         std::nullopt},
        {tessaly, bridge("/plan/" + arrayAnswer), Outcome::cancelled, false, std::nullopt, std::nullopt,
         "invalid Response"},
        {tessaly, bridge("/goals/" + objectAnswer + "/more"), Outcome::cancelled, true, objectAnswer, std::nullopt,
         std::nullopt},
        {tessaly, bridge("/skip/%FF"), Outcome::cancelled, true, std::nullopt, std::nullopt, std::nullopt},
        {tessaly, bridge("/skip/" + objectAnswer), Outcome::cancelled, true, objectAnswer, std::nullopt, std::nullopt},
        {tessaly, bridge("/onboarding/close"), Outcome::cancelled, false, std::nullopt, std::nullopt, std::nullopt},
        {"com.dovrel.glasfen", bridge("/onboarding/close"), Outcome::cancelled, true, std::nullopt, std::nullopt,
         std::nullopt},
        {tessaly, bridge("/follow/page"), Outcome::cancelled, false, std::nullopt, std::nullopt, std::nullopt},
        // Any other third part loads in place.
        {tessaly, "https://example.org/news/today", Outcome::allowed, false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.target);
        useVariant(c.variant);
        forgetAnswers();
        auto screen = present("onboarding", true);
        console->clear();
        const Result result = navigate(screen, c.target);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.dismissed, c.dismissed);
        if (c.dismissed) {
            EXPECT_TRUE(screen->lastTransitionAnimated());
        }
        EXPECT_EQ(stored("onboardPrefs"), c.onboardPrefs);
        EXPECT_EQ(stored("userPersonaFromOnboarding"), c.persona);
        if (c.line) {
            EXPECT_TRUE(printed(*c.line));
        }
        EXPECT_TRUE(printed("\u2728" + c.target));
        EXPECT_TRUE(printed("deeplink clicked absolute String:" + c.target + "@@@@"));
        EXPECT_TRUE(Safari::presentedURLs().empty());
        EXPECT_EQ(engineOf(screen).droppedDecisionCount(), 0u);
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerCommandsTest, FixedURLsAreCancelledAfterTheirAction) {
    using Fixed = preferencePageCommands::FixedCommand;
    struct Case {
        std::string target;
        std::optional<Fixed> command;  // none: no fixed URL, a short link for the browser view
    };
    const std::vector<Case> cases = {
        {"https://stories.pravix.invalid/", Fixed::ignored},
        {bridge("/vibrate"), Fixed::vibrate},
        {bridge("/terms"), Fixed::termsPage},
        {bridge("/ratetheapp"), Fixed::ignored},
        {bridge("/refresh"), Fixed::ignored},
        {"http://signup.pravix.invalid/appleSignup", Fixed::appleSignup},
        {"http://signup.pravix.invalid/googleSignup", Fixed::googleSignup},
        {bridge("/privacy"), Fixed::privacyPage},
        {"http://privacy.pravix.invalid/privacy.php", Fixed::privacyPage},
        {bridge("/wellness/privacy.php"), Fixed::privacyPage},
        {"about:blank", Fixed::ignored},
        // Near misses: a query, a trailing "/", another scheme or host.
        {bridge("/vibrate?x=1"), std::nullopt},
        {bridge("/vibrate/"), std::nullopt},
        {std::string("https://") + bridgeHost + "/terms", std::nullopt},
        {"http://stories.pravix.invalid/", std::nullopt},
        {"https://example.org/about", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(preferencePageCommands::fixedCommand(c.target), c.command);
        Safari::reset();
        platform::audiotoolbox::SystemSounds::shared().clear();
        auto screen = present("onboarding");
        console->clear();
        engineOf(screen).simulateNavigation(url(c.target));
        EXPECT_TRUE(sounds().empty()) << "the haptic waits for the main queue";
        drain();
        EXPECT_EQ(engineOf(screen).decisions().back().outcome, Outcome::cancelled);

        const auto shown = screen->presentedViewController();
        auto article = std::dynamic_pointer_cast<ArticleViewController>(shown);
        EXPECT_EQ(sounds(), c.command == Fixed::vibrate ? std::vector<platform::audiotoolbox::SystemSoundID>{1519}
                                                        : std::vector<platform::audiotoolbox::SystemSoundID>{});
        // The sign-up rows start the sign-in, which here has no provider set up and says so.
        EXPECT_EQ(printed("Sign in with Apple is not set up: the configuration names no provider or no client id."),
                  c.command == Fixed::appleSignup);
        EXPECT_EQ(printed("Google sign-in is not set up: the configuration names no provider or no client id."),
                  c.command == Fixed::googleSignup);
        if (c.command == Fixed::termsPage || c.command == Fixed::privacyPage) {
            ASSERT_NE(article, nullptr);
            const std::string path = c.command == Fixed::termsPage ? "/wellness/terms.php?" : "/wellness/privacy.php?";
            EXPECT_EQ(article->urlString, std::string("https://") + bridgeHost + path + commonPageQuery());
            EXPECT_TRUE(article->lastTransitionAnimated());
        } else if (c.command) {
            EXPECT_EQ(shown, nullptr);
        }
        EXPECT_EQ(Safari::presentedURLs(), c.command ? std::vector<std::string>{} : std::vector<std::string>{c.target});
        EXPECT_TRUE(presented(screen)) << "no fixed URL closes the screen";
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerCommandsTest, LegalPagesWithoutNetworkShowTheAlertInstead) {
    platform::net::Reachability::setOverride(false);
    for (const std::string& target : {bridge("/terms"), bridge("/privacy"), std::string("http://privacy.pravix.invalid/privacy.php")}) {
        SCOPED_TRACE(target);
        auto screen = present("onboarding");
        navigate(screen, target);
        auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen->presentedViewController());
        ASSERT_NE(alert, nullptr) << "no article screen";
        EXPECT_EQ(alert->message(), "Internet not available, Check your network connectivity and try again");
        EXPECT_EQ(engineOf(screen).decisions().back().outcome, Outcome::cancelled);
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerCommandsTest, APageLoadedInPlaceCannotStoreAnswersOrCloseTheScreen) {
    for (const std::string& target :
         {bridge("/changePref/" + objectAnswer), bridge("/changePrefFromChat/" + objectAnswer),
          bridge("/plan/" + objectAnswer), bridge("/skip/" + objectAnswer)}) {
        SCOPED_TRACE(target);
        forgetAnswers();
        auto screen = present("onboarding");
        ASSERT_EQ(navigate(screen, "https://example.org/some/article").outcome, Outcome::allowed);
        const Result result = navigate(screen, target);
        EXPECT_EQ(result.outcome, Outcome::cancelled);
        EXPECT_FALSE(result.dismissed);
        EXPECT_EQ(stored("onboardPrefs"), std::nullopt);
        EXPECT_EQ(stored("userPersonaFromOnboarding"), std::nullopt);
        EXPECT_TRUE(printed("refused preference command from a page that is not the app's: "
                            "https://example.org/some/article"));
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerCommandsTest, ANavigationWithoutAURLIsCancelledOnce) {
    auto screen = present("onboarding");
    auto& page = engineOf(screen);
    page.simulateNavigation(webkit::URLRequest(std::nullopt));
    EXPECT_EQ(page.decisions().back().outcome, Outcome::cancelled);
    EXPECT_EQ(page.droppedDecisionCount(), 0u);
}

TEST(PreferencePageCommandsTest, URLPartsLeaveEmptyPiecesOut) {
    using preferencePageCommands::urlParts;
    EXPECT_EQ(urlParts("http://host/a/b/c"), (std::vector<std::string>{"http:", "host", "a", "b", "c"}));
    EXPECT_EQ(urlParts("https://host//a/"), (std::vector<std::string>{"https:", "host", "a"}));
    EXPECT_EQ(urlParts("file:///x/y.html?q=1/2"), (std::vector<std::string>{"file:", "x", "y.html?q=1", "2"}));
    EXPECT_EQ(urlParts("about:blank"), (std::vector<std::string>{"about:blank"}));
    EXPECT_TRUE(urlParts("").empty());
}

}  // namespace
}  // namespace pravix
