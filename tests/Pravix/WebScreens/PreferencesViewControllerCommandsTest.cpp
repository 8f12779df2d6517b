/*
 * Tests how PreferencesViewController answers the navigations its pages start: answer-storing
 * commands, commands read from a URL's third part, fixed URLs, legal pages without network, and
 * senders that are not the app's own main frame. Each case presents the screen on the onboarding
 * page through the fixture, simulates a navigation in the screen's headless engine, drains queued
 * work, and then checks the decision outcome, whether the screen closed, the stored answers,
 * console lines, presented screens, sounds and browser views. UserDefaults, the browser-view
 * record, system sounds and the console are process-wide, so each case resets what it reads and
 * dismisses its screen before the next case. The last test checks the URL splitter on its own.
 */
#include "Pravix/WebScreens/PreferencesViewController.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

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
// The decoded form is what the answer commands store as the persona or, for the chat command, in
// both keys.
const std::string objectDecoded = R"({"goal":"create pictures"})";
const std::string arrayAnswer = "%5B1%2C2%5D";

// Every navigation below starts from the onboarding page of the app's resources, unless a case
// says otherwise.
class PreferencesViewControllerCommandsTest : public test::PreferencesFixture {
protected:
    // dismissed is true when the screen is no longer presented after draining.
    struct Result {
        Outcome outcome;
        bool dismissed;
    };

    // Draining before reading lets a dismissal queued for the main queue show in the result; the
    // outcome is the last decision, so redirects or reloads started by the command would replace
    // it.
    Result navigate(const std::shared_ptr<PreferencesViewController>& screen, const std::string& target) {
        auto& page = engineOf(screen);
        page.simulateNavigation(url(target));
        drain();
        return {page.decisions().back().outcome, !presented(screen)};
    }

    // Returns nullopt for an absent key, which the cases keep apart from empty text that was
    // stored.
    static std::optional<std::string> stored(const std::string& key) {
        return foundation::UserDefaults::standard().stringForKey(key);
    }
    // Removing both keys lets each case start with no answers, so a case that stores nothing
    // expects nullopt.
    static void forgetAnswers() {
        foundation::UserDefaults::standard().removeObjectForKey("onboardPrefs");
        foundation::UserDefaults::standard().removeObjectForKey("userPersonaFromOnboarding");
    }
    // The bridge is reached over http here; the near-miss case built with https on the same host
    // is not a fixed command.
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
    // Worked case: "/changePref/" with the object answer is cancelled, closes the screen, keeps
    // the encoded answer in onboardPrefs and the decoded one as the persona. The same command with
    // "[1,2]" stores "[1,2]" in both keys but stays open and prints "invalid Response".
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
    // Each case sets its variant, forgets earlier answers, presents a fresh onboarding screen and
    // clears the console, so no case sees another's state.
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
        // Every navigation prints both trace lines, whatever its outcome.
        EXPECT_TRUE(printed("\u2728" + c.target));
        EXPECT_TRUE(printed("deeplink clicked absolute String:" + c.target + "@@@@"));
        EXPECT_TRUE(Safari::presentedURLs().empty());
        // The engine recorded no dropped decision, so every case answered its decision handler.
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
        // The classification is checked on its own first; the rest of the case checks what the
        // screen does with it.
        EXPECT_EQ(preferencePageCommands::fixedCommand(c.target), c.command);
        // Browser views and sounds are recorded process-wide, so both are cleared before each
        // case.
        Safari::reset();
        platform::audiotoolbox::SystemSounds::shared().clear();
        auto screen = present("onboarding");
        console->clear();
        engineOf(screen).simulateNavigation(url(c.target));
        // Before the drain no sound may have played; only after it does vibrate play its sound.
        EXPECT_TRUE(sounds().empty()) << "the haptic waits for the main queue";
        drain();
        EXPECT_EQ(engineOf(screen).decisions().back().outcome, Outcome::cancelled);

        const auto shown = screen->presentedViewController();
        auto article = std::dynamic_pointer_cast<ArticleViewController>(shown);
        // Only the vibrate command plays a sound, and exactly the single ID 1519; every other case
        // plays none.
        EXPECT_EQ(sounds(), c.command == Fixed::vibrate ? std::vector<platform::audiotoolbox::SystemSoundID>{1519}
                                                        : std::vector<platform::audiotoolbox::SystemSoundID>{});
        // The sign-up rows start the sign-in, which here has no provider set up and says so.
        EXPECT_EQ(printed("Sign in with Apple is not set up: the configuration names no provider or no client id."),
                  c.command == Fixed::appleSignup);
        EXPECT_EQ(printed("Google sign-in is not set up: the configuration names no provider or no client id."),
                  c.command == Fixed::googleSignup);
        // Both legal pages open an ArticleViewController on https at the bridge host, with the
        // page path followed by the common page query.
        if (c.command == Fixed::termsPage || c.command == Fixed::privacyPage) {
            ASSERT_NE(article, nullptr);
            const std::string path = c.command == Fixed::termsPage ? "/wellness/terms.php?" : "/wellness/privacy.php?";
            EXPECT_EQ(article->urlString, std::string("https://") + bridgeHost + path + commonPageQuery());
            EXPECT_TRUE(article->lastTransitionAnimated());
        } else if (c.command) {
            EXPECT_EQ(shown, nullptr);
        }
        // A target with no fixed command opens in a browser view with its own URL; a fixed command
        // opens no browser view.
        EXPECT_EQ(Safari::presentedURLs(), c.command ? std::vector<std::string>{} : std::vector<std::string>{c.target});
        EXPECT_TRUE(presented(screen)) << "no fixed URL closes the screen";
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerCommandsTest, LegalPagesWithoutNetworkShowTheAlertInstead) {
    // Network is reported as unavailable for every target in this test.
    platform::net::Reachability::setOverride(false);
    for (const std::string& target : {bridge("/terms"), bridge("/privacy"), std::string("http://privacy.pravix.invalid/privacy.php")}) {
        SCOPED_TRACE(target);
        auto screen = present("onboarding");
        navigate(screen, target);
        auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen->presentedViewController());
        ASSERT_NE(alert, nullptr) << "no article screen";
        EXPECT_EQ(alert->message(), "Internet not available, Check your network connectivity and try again");
        // The legal-page URL is still cancelled; the alert replaces the article screen.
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
        // The foreign page loads in place first, so the command that follows comes from a document
        // that is not the app's.
        ASSERT_EQ(navigate(screen, "https://example.org/some/article").outcome, Outcome::allowed);
        const Result result = navigate(screen, target);
        EXPECT_EQ(result.outcome, Outcome::cancelled);
        EXPECT_FALSE(result.dismissed);
        // Neither answer key is written, so the command's storing step never ran.
        EXPECT_EQ(stored("onboardPrefs"), std::nullopt);
        EXPECT_EQ(stored("userPersonaFromOnboarding"), std::nullopt);
        EXPECT_TRUE(printed("refused preference command from a page that is not the app's: "
                            "https://example.org/some/article"));
        root->dismissViewController(false);
        drain();
    }
}

// Every preference-page command, each with an argument it would act on.
std::vector<std::string> everyPreferenceCommand(const std::string& bridgeHost) {
    // Covers answer commands, every fixed URL, third-part commands on a foreign host, and links of
    // at most one path segment that would open a browser view, so each kind of action is tried.
    const std::string bridge = std::string("http://") + bridgeHost;
    return {
        bridge + "/changePref/" + objectAnswer,
        bridge + "/changePrefFromChat/" + objectAnswer,
        "https://stories.pravix.invalid/",
        bridge + "/vibrate",
        bridge + "/terms",
        bridge + "/ratetheapp",
        bridge + "/refresh",
        "http://signup.pravix.invalid/appleSignup",
        "http://signup.pravix.invalid/googleSignup",
        bridge + "/privacy",
        "http://privacy.pravix.invalid/privacy.php",
        bridge + "/wellness/privacy.php",
        "about:blank",
        "https://evil.example/changePref/" + objectAnswer,
        "https://evil.example/plan/" + objectAnswer,
        "https://evil.example/goals/" + objectAnswer,
        "https://evil.example/onboarding/close",
        "https://evil.example/skip/" + objectAnswer,
        "https://evil.example/follow/page",
        // Links of at most one path segment open outside the app, in the browser.
        "https://elsewhere.example",
        "https://elsewhere.example/",
        "https://elsewhere.example/offer",
        "http://elsewhere.example/offer?from=onboarding",
    };
}

TEST_F(PreferencesViewControllerCommandsTest, TheAppsOwnPagesLoadWhateverFoldersTheirPathRunsThrough) {
    namespace fs = std::filesystem;
    // The third "/"-separated part of a file URL is the second folder of its path: resources under
    // "/tmp/<word>/..." put <word> there.
    const fs::path temp = fs::absolute(fs::temp_directory_path());
    const fs::path top = fs::path("/") / *std::next(temp.begin());
    for (const std::string word : {"plan", "goals", "skip", "follow", "onboarding", "changePref"}) {
        SCOPED_TRACE(word);
        std::error_code error;
        fs::create_directories(top / word, error);
        std::string pattern = (top / word / "pravix-test-XXXXXX").string();
        // mkdtemp fills in the "XXXXXX" with a unique name; the case is skipped where the folder
        // cannot be made, such as without write access to the top folder.
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            GTEST_SKIP() << "cannot make a folder under " << (top / word);
        }
        // Removed however the case ends; the shared folder above it only when no other run uses it.
        struct RemovedAtEnd {
            fs::path made;
            ~RemovedAtEnd() {
                std::error_code ignored;
                fs::remove_all(made, ignored);
                fs::remove(made.parent_path(), ignored);
            }
        } const cleanup{pattern};
        const fs::path folder = fs::path(pattern) / "Resources";
        fs::create_directories(folder / "Pages");
        // The storyboard is copied so the screen can be built from the new resource folder.
        fs::copy(resources() / "Main.storyboard", folder / "Main.storyboard", fs::copy_options::recursive);
        for (const char* page : {"commentGPT.html", "changePref.html"}) {
            std::ofstream(folder / "Pages" / page) << "<html></html>";
        }
        // The variant whose "onboarding" command closes the screen.
        platform::foundation::Bundle::configureMain("com.dovrel.glasfen", folder);
        forgetAnswers();

        auto screen = present("onboarding", true);
        console->clear();
        auto webView = screen->webV.lock();
        ASSERT_TRUE(webView->URL());
        EXPECT_EQ(webView->URL()->path(), (folder / "Pages" / "commentGPT.html").string());
        ASSERT_EQ(foundation::URL::fromString(webView->URL()->absoluteString()).has_value(), true);
        // Confirms that the third part of the page's own URL really is the command word under
        // test.
        EXPECT_EQ(preferencePageCommands::urlParts(webView->URL()->absoluteString())[2], word);
        // The page loads itself again and opens another of the app's pages: both load in place.
        EXPECT_EQ(navigate(screen, webView->URL()->absoluteString() + "#goals").outcome, Outcome::allowed);
        EXPECT_EQ(navigate(screen, foundation::URL::fileURLWithPath(folder / "Pages" / "changePref.html").absoluteString())
                      .outcome,
                  Outcome::allowed);
        EXPECT_TRUE(presented(screen));
        // No answer command ran: nothing printed "invalid Response", and nothing was stored or
        // opened.
        EXPECT_FALSE(printed("invalid Response"));
        EXPECT_EQ(stored("onboardPrefs"), std::nullopt);
        EXPECT_TRUE(Safari::presentedURLs().empty());
        root->dismissViewController(false);
        drain();
    }
    // Sets the variant back after the loop replaced the main bundle.
    useVariant("com.dovrel.tessaly");
}

class PreferenceCommandSendersTest : public PreferencesViewControllerCommandsTest {
protected:
    // Nothing any preference command does has happened, and the refusal was said.
    void expectRefused(const std::shared_ptr<PreferencesViewController>& screen, const std::string& command,
                       const std::string& sender) {
        // Draining first lets any queued action run, so a late effect still fails the check.
        drain();
        EXPECT_TRUE(presented(screen)) << "the screen stays";
        EXPECT_EQ(screen->presentedViewController(), nullptr) << "no legal page";
        EXPECT_TRUE(sounds().empty());
        EXPECT_TRUE(Safari::presentedURLs().empty());
        EXPECT_EQ(stored("onboardPrefs"), std::nullopt);
        EXPECT_EQ(stored("userPersonaFromOnboarding"), std::nullopt);
        EXPECT_FALSE(printed("Sign in with Apple is not available in this build"));
        EXPECT_FALSE(printed("Sign in with Google is not available in this build"));
        EXPECT_TRUE(printed("refused preference command from " + sender)) << command;
    }
    // Clears answers, browser views, sounds and console between setup and command, so setup steps
    // are not counted as effects.
    void reset() {
        forgetAnswers();
        Safari::reset();
        platform::audiotoolbox::SystemSounds::shared().clear();
        console->clear();
    }
};

TEST_F(PreferenceCommandSendersTest, APageLoadedInPlaceRunsNoCommand) {
    // Under this variant the close command would dismiss the screen, so "the screen stays" in
    // expectRefused actually tests the refusal.
    useVariant("com.dovrel.glasfen");  // the variant whose "onboarding" command closes the screen
    const std::string foreign = "https://example.org/some/article";
    const auto commands = everyPreferenceCommand(bridgeHost);
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        auto screen = present("onboarding", true);
        // The foreign load must be allowed first; reset afterwards drops its console lines and any
        // state it left.
        ASSERT_EQ(navigate(screen, foreign).outcome, Outcome::allowed);
        reset();
        EXPECT_EQ(navigate(screen, command).outcome, Outcome::cancelled);
        expectRefused(screen, command, "a page that is not the app's: " + foreign);
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferenceCommandSendersTest, AFrameOrARedirectRunsNoCommandForTheAppsPage) {
    useVariant("com.dovrel.glasfen");
    // One screen serves every command; reset clears the shared effects between attempts.
    auto screen = present("onboarding", true);
    auto webView = screen->webV.lock();
    const auto commands = everyPreferenceCommand(bridgeHost);
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        // A frame inside the page is refused its document, and so never runs.
        reset();
        // The frame's response is cancelled, so it has no document and its navigation reaches no
        // decision.
        const auto frame = engineOf(screen).simulateSubframeLoad(url("https://ads.example/frames/ad/frame.html"));
        EXPECT_EQ(engineOf(screen).responseDecisions().back().outcome, Outcome::cancelled);
        const auto asked = engineOf(screen).decisions().size();
        engineOf(screen).simulateNavigation(frame, url(command));
        EXPECT_EQ(engineOf(screen).decisions().size(), asked) << "a frame without a document sends nothing";
        // Where an engine names the frame, the frame itself is refused.
        const webkit::WKFrameInfo inner{false, webkit::URLRequest(url("https://ads.example/frames/ad/frame.html"))};
        // The delegate is called directly with frame info for the frame, as engines that name the
        // sender report it; the handler checks that the answer is cancel.
        screen->webViewDecidePolicyForNavigationActionDecisionHandler(
            *webView, webkit::WKNavigationAction{webkit::URLRequest(url(command)), webkit::WKNavigationType::linkActivated, inner},
            webkit::WKDecisionHandler(command, [](webkit::WKNavigationActionPolicy policy) {
                EXPECT_EQ(policy, webkit::WKNavigationActionPolicy::cancel);
            }));
        expectRefused(screen, command, "a frame inside the page: https://ads.example/frames/ad/frame.html");

        // A server's redirect to the command.
        reset();
        // The command's index in the vector, taken from the pointer difference, numbers the start
        // URL so each served redirect is separate.
        const std::string start = "https://evil.example/r/" + std::to_string(&command - commands.data());
        engineOf(screen).serveRedirect(url(start), url(command));
        engineOf(screen).simulateNavigation(url(start));
        EXPECT_TRUE(engineOf(screen).decisions().back().action.isRedirect);
        EXPECT_EQ(engineOf(screen).decisions().back().outcome, Outcome::cancelled);
        expectRefused(screen, command, "a server's redirect");
    }
}

TEST_F(PreferencesViewControllerCommandsTest, ANavigationWithoutAURLIsCancelledOnce) {
    auto screen = present("onboarding");
    auto& page = engineOf(screen);
    // A request with no URL at all is still handed to the screen's decision code.
    page.simulateNavigation(webkit::URLRequest(std::nullopt));
    EXPECT_EQ(page.decisions().back().outcome, Outcome::cancelled);
    // No dropped decision means the handler was answered even with no URL to act on.
    EXPECT_EQ(page.droppedDecisionCount(), 0u);
}

TEST(PreferencePageCommandsTest, URLPartsLeaveEmptyPiecesOut) {
    using preferencePageCommands::urlParts;
    // Splits on every "/" and leaves out empty pieces, so "//" after the scheme yields nothing
    // between.
    EXPECT_EQ(urlParts("http://host/a/b/c"), (std::vector<std::string>{"http:", "host", "a", "b", "c"}));
    EXPECT_EQ(urlParts("https://host//a/"), (std::vector<std::string>{"https:", "host", "a"}));
    // A query is not treated specially: "?q=1/2" is split at its "/" like the path.
    EXPECT_EQ(urlParts("file:///x/y.html?q=1/2"), (std::vector<std::string>{"file:", "x", "y.html?q=1", "2"}));
    EXPECT_EQ(urlParts("about:blank"), (std::vector<std::string>{"about:blank"}));
    // An empty string gives no parts, so reading the third part of it would be out of range.
    EXPECT_TRUE(urlParts("").empty());
}

}  // namespace
}  // namespace pravix
