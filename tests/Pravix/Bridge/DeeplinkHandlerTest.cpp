/*
 * Tests DeeplinkHandler, which matches navigation URLs against a table of bridge commands by
 * substring and decides each navigation's policy for a web screen. The fixture extends
 * WebScreenFixture and resets the shared ad handler and the mobile-ads state around each test,
 * because both are singletons. A typical test shows a screen on an app page, sends a bridge URL
 * through dispatch, and checks the policy answer. It then checks the scripts the headless engine
 * evaluated, the console lines, the sounds and the presented controllers. drain runs the work the
 * handler queues, such as script completions and alerts, so each test calls it before checking
 * that work's effects.
 */
#include "Pravix/Bridge/DeeplinkHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Platform/Ads/AdScreenViewController.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Pravix/Features/GoogleAdsHandler.h"
#include "Pravix/Screens/SettingsViewController.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/AutoDismissModalVC.h"
#include "Pravix/WebScreens/Tab2WVC.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using Policy = webkit::WKNavigationActionPolicy;

class DeeplinkHandlerTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        test::WebScreenFixture::SetUp();
        // Ad state is reset after the base fixture is set up, so every test starts with no
        // preloaded interstitial and zero load counts.
        resetAds();
    }
    void TearDown() override {
        test::WebScreenFixture::TearDown();
        resetAds();
    }
    static void resetAds() {
        GoogleAdsHandler::shared().reset();
        platform::ads::MobileAds::shared().reset();
    }
};

// Reduces matchingRow to the row's path, or "(none)" when no row matches, so cases can compare
// plain strings.
std::string rowPath(const std::string& url) {
    auto* row = DeeplinkHandler::matchingRow(url);
    return row ? std::string(row->path) : std::string("(none)");
}

TEST_F(DeeplinkHandlerTest, TheFirstRowWhoseMatchTextOccursAnywhereWins) {
    struct Case {
        std::string url;
        std::string path;
    };
    // A match text is the bridge host joined to the row's path, as the last match text checked in
    // the next test shows. A path therefore matches only right after the host, so "/remove-fav" is
    // not caught by "/fav/". Trailing slashes keep "/fav/" and "/download/" apart from "/fav-list"
    // and "/download-all/". Matching is case-sensitive, unlike the sender check.
    const Case cases[] = {
        {bridgeURL("/wellness/privacy.php?appname=x"), "/wellness/privacy.php"},
        {bridgeURL("/wellness/terms.php"), "/wellness/terms.php"},
        {bridgeURL("/navigate-back"), "/navigate-back"},
        {bridgeURL("/load-home"), "/load-home"},
        {bridgeURL("/settings"), "/settings"},
        {bridgeURL("/give-token"), "/give-token"},
        {bridgeURL("/show-toast/%7B%7D"), "/show-toast"},
        {bridgeURL("/regenerate"), "/regenerate"},
        {bridgeURL("/reload"), "/reload"},
        {bridgeURL("/fav/%7B%7D"), "/fav/"},
        {bridgeURL("/remove-fav/%7B%7D"), "/remove-fav"},
        {bridgeURL("/download-all/%7B%7D"), "/download-all/"},
        {bridgeURL("/download/%7B%7D"), "/download/"},
        {bridgeURL("/share/%7B%7D"), "/share/"},
        {bridgeURL("/remove-recipe/42"), "/remove-recipe"},
        {bridgeURL("/fav-list"), "/fav-list"},
        {bridgeURL("/load-favimage"), "/load-favimage"},
        {bridgeURL("/go-back"), "/go-back"},
        {bridgeURL("/copy/%7B%7D"), "/copy/"},
        {bridgeURL("/load-generated"), "/load-generated"},
        {bridgeURL("/generate/%7B%7D"), "/generate"},
        {bridgeURL("/favorite/42"), "/favorite/"},
        {bridgeURL("/unfavorite/42"), "/unfavorite/"},
        {bridgeURL("/load-favourites"), "/load-favourites"},
        {bridgeURL("/fridgegoback"), "/fridgegoback"},
        {bridgeURL("/workoutCategory/abc"), "/workoutCategory/"},
        {bridgeURL("/create/%7B%7D"), "/create/"},
        // The scheme is never looked at, and the host may stand anywhere, the query included.
        {std::string("bridge:") + bridgeHost + "/regenerate", "/regenerate"},
        {"https://other.example/?next=https://bridge.example/navigate-back", "/navigate-back"},
        // A payload holding the bridge host and an earlier row's path diverts the command.
        {bridgeURL(R"(/copy/{"text":"https://bridge.example/settings"})"), "/settings"},
        // "/reload" is a prefix of nothing earlier; "/wellness/privacy.php" is tested before terms.
        {bridgeURL("/wellness/terms.php?next=bridge.example/wellness/privacy.php"), "/wellness/privacy.php"},
        {bridgeURL("/unknown"), "(none)"},
        {"https://Bridge.Example/regenerate", "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowPath(c.url), c.path) << c.url;
    }
    // The table holds 27 rows; adding or removing one means updating this count and the cases
    // above.
    EXPECT_EQ(DeeplinkHandler::commandTable().size(), 27u);
}

TEST_F(DeeplinkHandlerTest, TheMatchTextsFollowTheConfiguredBridgeHost) {
    EXPECT_EQ(rowPath(bridgeURL("/settings")), "/settings");
    AppConfig other;
    other.bridgeHost = "other-bridge.example:8443";
    // Setting a new host rebuilds the match texts, so paths under the old host no longer match any
    // row.
    setAppConfig(other);
    EXPECT_EQ(rowPath("https://other-bridge.example:8443/settings"), "/settings");
    EXPECT_EQ(rowPath(bridgeURL("/settings")), "(none)");
    EXPECT_EQ(DeeplinkHandler::matchTexts().back(), "other-bridge.example:8443/create/");
    auto home = shownScreen<HomeWVC>(appPage());
    console->clear();
    // Under the new host, an unknown path is still cancelled and a legal page is still allowed.
    EXPECT_EQ(dispatch(home, "https://other-bridge.example:8443/nothing"), Policy::cancel);
    EXPECT_EQ(dispatch(home, "https://other-bridge.example:8443/wellness/terms.php"), Policy::allow);
}

TEST_F(DeeplinkHandlerTest, OnlyTheLegalPagesAndForeignURLsAreAllowed) {
    auto home = shownScreen<HomeWVC>(appPage());
    for (const auto& row : DeeplinkHandler::commandTable()) {
        const std::string url = bridgeURL(std::string(row.path));
        // A row with no action is a legal page that the web view may load; every row that has an
        // action is cancelled.
        const Policy expected = row.action ? Policy::cancel : Policy::allow;
        EXPECT_EQ(dispatch(home, url), expected) << url;
    }
}

TEST_F(DeeplinkHandlerTest, ConsoleLinesTellHowANavigationWasDecided) {
    auto home = shownScreen<HomeWVC>(appPage());
    struct Case {
        std::string url;
        Policy answer;
        std::vector<std::string> lines;
    };
    // Every navigation first prints its URL after a marker character. A URL that does not contain
    // the bridge host is allowed with no further line. A URL that contains the host anywhere
    // prints "catch all" before its answer, so a foreign page that only mentions the host in its
    // query is cancelled.
    const std::vector<Case> cases = {
        {"https://example.com/page", Policy::allow, {"\u2728https://example.com/page", "allow"}},
        {"mailto:someone@example.com", Policy::allow, {"\u2728mailto:someone@example.com", "allow"}},
        {bridgeURL("/wellness/privacy.php?x=1"), Policy::allow,
         {"\u2728" + bridgeURL("/wellness/privacy.php?x=1"), "catch all", "allow"}},
        {bridgeURL("/nothing-here"), Policy::cancel, {"\u2728" + bridgeURL("/nothing-here"), "catch all", "cancel"}},
        {bridgeURL("/regenerate"), Policy::cancel, {"\u2728" + bridgeURL("/regenerate"), "catch all", "cancel"}},
        {"https://other.example/?u=bridge.example/x", Policy::cancel,
         {"\u2728https://other.example/?u=bridge.example/x", "catch all", "cancel"}},
    };
    for (const auto& c : cases) {
        console->clear();
        EXPECT_EQ(dispatch(home, c.url), c.answer) << c.url;
        EXPECT_EQ(lines(), c.lines) << c.url;
    }
}

TEST_F(DeeplinkHandlerTest, CommandsRunOnlyFromTheAppsOwnPages) {
    struct Case {
        std::optional<std::string> page;  // none: the web view shows nothing yet
        bool runs;
    };
    // The sender is the page the web view shows. App resource pages, with or without a query, and
    // bridge pages over https can run commands. Foreign hosts, http, files outside the resources
    // folder and a view with no page are refused.
    const std::vector<Case> cases = {
        {appPage().absoluteString(), true},
        {appPage("home").absoluteString() + "?appname=x", true},
        {bridgeURL("/wellness/terms.php?appname=x"), true},
        {"https://evil.example/page.html", false},
        {"http://bridge.example/page", false},
        {"file:///etc/hosts", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        // A fresh screen per case shows the given page, and defining reloadPage lets a run of
        // "/regenerate" show up as one evaluated script.
        auto home = shownScreen<HomeWVC>(c.page ? std::optional(url(*c.page)) : std::nullopt);
        engine(home->webView.lock()).definePageFunction("reloadPage");
        console->clear();
        // The command is cancelled whether or not it runs; only the script count and the refusal
        // line tell the cases apart.
        EXPECT_EQ(dispatch(home, bridgeURL("/regenerate")), Policy::cancel);
        const auto& scripts = engine(home->webView.lock()).evaluatedScripts();
        EXPECT_EQ(scripts.size(), c.runs ? 1u : 0u) << c.page.value_or("(none)");
        const std::string refusal = "refused page command from a page that is not the app's: " +
                                    c.page.value_or("(no page)");
        // The refusal line names the sending page, or "(no page)" when the web view shows nothing.
        EXPECT_EQ(printed(refusal), !c.runs) << c.page.value_or("(none)");
        // The legal pages are no commands: they load whoever links to them.
        EXPECT_EQ(dispatch(home, bridgeURL("/wellness/terms.php")), Policy::allow);
    }
}

TEST_F(DeeplinkHandlerTest, AScreenWhoseWebViewHasGoneRunsNoCommand) {
    auto home = shownScreen<HomeWVC>(appPage());
    home->webView.lock()->removeFromSuperview();
    // Once the web view is off screen and keep is cleared, the screen's weak reference expires,
    // which the assert confirms.
    keep.clear();
    ASSERT_TRUE(home->webView.expired());
    platform::audiotoolbox::SystemSounds::shared().clear();
    // With no web view the command is refused as if no page were shown, and no sound plays.
    EXPECT_EQ(dispatch(home, bridgeURL("/settings")), Policy::cancel);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(printed("refused page command from a page that is not the app's: (no page)"));
}

// Which page functions each command calls, by the class of the screen that received it.
TEST_F(DeeplinkHandlerTest, ScreenConditionsDecideThePageCalls) {
    enum class Kind { home, article, other };
    struct Case {
        std::string command;
        Kind screen;
        std::vector<std::string> scripts;
    };
    // Built the same way as the payload handed to triggerEncryption, with the device identifier
    // and the launch token in one JSON object.
    const std::string tokenJSON = R"({"device_id":")" + deviceIdentifier() + R"(","token":"T"})";
    // Only HomeWVC runs reloadPage, loadPage, triggerEncryption and gotoResultPage. Articles and
    // plain shared screens run none of these, and neither back command evaluates any script.
    const std::vector<Case> cases = {
        {"/regenerate", Kind::home, {"reloadPage()"}},
        {"/regenerate", Kind::article, {}},
        {"/regenerate", Kind::other, {}},
        {"/reload", Kind::home, {"reloadPage()"}},
        {"/reload", Kind::article, {}},
        {"/load-home", Kind::home, {"loadPage(true, true, false)"}},
        {"/load-home", Kind::article, {}},
        {"/give-token", Kind::home, {"triggerEncryption(" + tokenJSON + ")"}},
        {"/give-token", Kind::other, {}},
        {"/create/%7B%22model%22%3A%22x%22%7D", Kind::home, {"gotoResultPage()"}},
        {"/create/%7B%22model%22%3A%22x%22%7D", Kind::article, {}},
        {"/navigate-back", Kind::article, {}},
        {"/go-back", Kind::home, {}},
    };
    // Set before the loop, so "/give-token" on the home screen has a token to hand over at once.
    launchToken = "T";
    for (const auto& c : cases) {
        std::shared_ptr<SharedFeaturesVC> screen;
        switch (c.screen) {
        case Kind::home: screen = shownScreen<HomeWVC>(appPage()); break;
        case Kind::article: screen = shownScreen<ArticleViewController>(appPage()); break;
        case Kind::other: screen = shownScreen<SharedFeaturesVC>(appPage()); break;
        }
        // The policy is cancel on every screen class; only the evaluated scripts differ.
        EXPECT_EQ(dispatch(screen, bridgeURL(c.command)), Policy::cancel);
        EXPECT_EQ(engine(screen->webView.lock()).evaluatedScripts(), c.scripts) << c.command;
    }
}

TEST_F(DeeplinkHandlerTest, LoadHomePassesTheRefreshFlagUntilThePageAcceptsIt) {
    struct Case {
        std::string variant;
        bool pageDefinesLoadPage;
        bool flagBefore;
        std::string script;
        bool flagAfter;
        std::string errorLine;
    };
    // The third app identifier, and one that extends it, get the two-argument loadPage. The others
    // pass refreshFlag as the third argument. When the page lacks loadPage, the flag is left set
    // and an error line is printed.
    const std::vector<Case> cases = {
        {"com.dovrel.tessaly", true, true, "loadPage(true, true, true)", false, ""},
        {"com.dovrel.tessaly", true, false, "loadPage(true, true, false)", false, ""},
        {"com.dovrel.halbrin", true, true, "loadPage(true, true, true)", false, ""},
        {"com.dovrel.tessaly", false, true, "loadPage(true, true, true)", true,
         "ReferenceError: Can't find variable: loadPage in bridge.example/load-home loadPage(true, true, true)"},
        {"com.dovrel.nivomar", true, true, "loadPage(false, false)", false, ""},
        {"com.dovrel.nivomar.watchkitapp", false, true, "loadPage(false, false)", true,
         "ReferenceError: Can't find variable: loadPage in bridge.example/load-home loadPage(false, false)"},
    };
    for (const auto& c : cases) {
        useVariant(c.variant);
        auto home = shownScreen<HomeWVC>(appPage());
        if (c.pageDefinesLoadPage) {
            // Without this definition, evaluating loadPage fails in the headless engine with a
            // ReferenceError.
            engine(home->webView.lock()).definePageFunction("loadPage");
        }
        refreshFlag = c.flagBefore;
        console->clear();
        dispatch(home, bridgeURL("/load-home"));
        // The flag is read when the script is built but cleared only in the evaluation's
        // completion, which waits for drain.
        EXPECT_EQ(refreshFlag, c.flagBefore) << "cleared before the page answered";
        drain();
        EXPECT_EQ(engine(home->webView.lock()).evaluatedScripts(), std::vector<std::string>{c.script}) << c.variant;
        EXPECT_EQ(refreshFlag, c.flagAfter) << c.variant;
        // The error line gives the row's match text without its scheme, followed by the script
        // that failed.
        EXPECT_EQ(printed(c.errorLine), !c.errorLine.empty()) << c.errorLine;
    }
}

TEST_F(DeeplinkHandlerTest, TheFirstLoadAfterLaunchCarriesTrueAndLaterOnesFalse) {
    auto home = shownScreen<HomeWVC>(appPage());
    engine(home->webView.lock()).definePageFunction("loadPage");
    refreshFlag = true;
    // The first completion clears the flag, so only the first of three loads passes true.
    for (int i = 0; i < 3; ++i) {
        dispatch(home, bridgeURL("/load-home"));
        drain();
    }
    EXPECT_EQ(engine(home->webView.lock()).evaluatedScripts(),
              (std::vector<std::string>{"loadPage(true, true, true)", "loadPage(true, true, false)",
                                        "loadPage(true, true, false)"}));
}

// The page sends "/load-home" again once it has run the first call, before the app has been handed
// that call's outcome: the second call still sees the flag the first one's completion cleared.
TEST_F(DeeplinkHandlerTest, ALoadHomeSentAfterThePageRanTheFirstCallMeetsTheClearedFlag) {
    auto home = shownScreen<HomeWVC>(appPage());
    // The page's navigations reach the screen, as they do in the app.
    home->webView.lock()->setNavigationDelegate(home);
    auto& page = engine(home->webView.lock());
    page.definePageFunction("loadPage");
    refreshFlag = true;
    const auto command = url(bridgeURL("/load-home"));
    // The command is sent through the engine's own navigation path, so it reaches the screen as a
    // delegate decision rather than through dispatch.
    page.simulateNavigation(command);
    // Queued after the page's run of the first call, while its outcome is on its way.
    platform::dispatch::MainQueue::shared().async([&page, command] { page.simulateNavigation(command); });
    drain();
    EXPECT_EQ(page.evaluatedScripts(),
              (std::vector<std::string>{"loadPage(true, true, true)", "loadPage(true, true, false)"}));
    // The flag ends cleared after both completions have run.
    EXPECT_FALSE(refreshFlag);
}

TEST_F(DeeplinkHandlerTest, GiveTokenHandsTheTokenOnlyOnceItHasArrived) {
    platform::foundation::Device::current().setIdentifierForVendor("01234567-89AB-CDEF-0123-456789ABCDEF");
    auto home = shownScreen<HomeWVC>(appPage());
    auto& page = engine(home->webView.lock());
    // The expected line is copied verbatim, spacing included, because printed matches the whole
    // console line.
    const std::string debugLine = "debug: requesting token:  01234567-89AB-CDEF-0123-456789ABCDEF jwtToken";

    dispatch(home, bridgeURL("/give-token"));
    // Without a launch token the command plays its sound and prints the request line, but hands
    // the page nothing.
    EXPECT_EQ(sounds(), std::vector<platform::audiotoolbox::SystemSoundID>{1520});
    EXPECT_TRUE(printed(debugLine));
    EXPECT_TRUE(page.evaluatedScripts().empty());

    // The slash in this token shows up escaped as \/ in the JSON given to the page.
    launchToken = "tok/1";
    console->clear();
    dispatch(home, bridgeURL("/give-token"));
    drain();
    ASSERT_EQ(page.evaluatedScripts().size(), 1u);
    EXPECT_EQ(page.evaluatedScripts()[0],
              R"(triggerEncryption({"device_id":"01234567-89AB-CDEF-0123-456789ABCDEF","token":"tok\/1"}))");
    // The page has no triggerEncryption: the error is printed with the row's match text.
    EXPECT_TRUE(printed("ReferenceError: Can't find variable: triggerEncryption in bridge.example/give-token"));
}

TEST_F(DeeplinkHandlerTest, ShowToastAlertsWithTheMessageAndClosesTheHomePage) {
    struct Case {
        std::string command;
        bool home;
        std::optional<std::string> message;  // none: the failure line and no alert
    };
    // The payload is percent-decoded JSON. Only a string message shows the alert, on any screen. A
    // missing or non-string message, text that is not JSON, a bad escape or a missing payload each
    // print the failure line and show nothing.
    const std::vector<Case> cases = {
        {"/show-toast/%7B%22message%22%3A%22Try%20again%22%7D", true, "Try again"},
        {"/show-toast/%7B%22message%22%3A%22Try%20again%22%7D", false, "Try again"},
        {"/show-toast/%7B%22other%22%3A1%7D", true, std::nullopt},
        {"/show-toast/%7B%22message%22%3A5%7D", true, std::nullopt},
        {"/show-toast/not-json", true, std::nullopt},
        {"/show-toast/%zz", true, std::nullopt},
        {"/show-toast", true, std::nullopt},
    };
    for (const auto& c : cases) {
        std::shared_ptr<SharedFeaturesVC> screen;
        if (c.home) {
            screen = shownScreen<HomeWVC>(appPage());
        } else {
            screen = shownScreen<ArticleViewController>(appPage());
        }
        engine(screen->webView.lock()).definePageFunction("closePage");
        console->clear();
        EXPECT_EQ(dispatch(screen, bridgeURL(c.command)), Policy::cancel);
        EXPECT_EQ(screen->presentedViewController(), nullptr) << "the alert comes after the answer";
        drain();
        auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen->presentedViewController());
        if (!c.message) {
            EXPECT_TRUE(printed("error showing toast message")) << c.command;
            EXPECT_EQ(alert, nullptr) << c.command;
            continue;
        }
        EXPECT_TRUE(printed("\U0001F64B\u2642\uFE0F " + *c.message));
        ASSERT_NE(alert, nullptr) << c.command;
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->message(), c.message);
        // Tapping the alert's first action queues closePage, which only the home screen calls.
        ASSERT_TRUE(alert->tapAction(0));
        drain();
        const auto& scripts = engine(screen->webView.lock()).evaluatedScripts();
        EXPECT_EQ(scripts, c.home ? std::vector<std::string>{"closePage()"} : std::vector<std::string>{});
    }
}

TEST_F(DeeplinkHandlerTest, CopyPutsTheTextOnThePasteboardWithSoundAndToast) {
    struct Case {
        std::string command;
        std::optional<std::string> copied;
    };
    // An empty text still counts as copied, with sound and toast. A missing or null text, broken
    // JSON or an empty payload leaves the pasteboard empty and plays nothing.
    const std::vector<Case> cases = {
        {"/copy/%7B%22text%22%3A%22a%20prompt%20%2B%20more%22%7D", "a prompt + more"},
        {"/copy/%7B%22text%22%3A%22%22%7D", ""},
        {"/copy/%7B%7D", std::nullopt},
        {"/copy/%7B%22text%22%3Anull%7D", std::nullopt},
        {"/copy/broken", std::nullopt},
        {"/copy/", std::nullopt},
    };
    for (const auto& c : cases) {
        auto home = shownScreen<HomeWVC>(appPage());
        // Pasteboard, sounds and console are cleared so each case sees only its own effects.
        uikit::UIPasteboard::general().setString(std::nullopt);
        platform::audiotoolbox::SystemSounds::shared().clear();
        console->clear();
        EXPECT_EQ(dispatch(home, bridgeURL(c.command)), Policy::cancel);
        EXPECT_EQ(uikit::UIPasteboard::general().string(), c.copied) << c.command;
        EXPECT_EQ(sounds().size(), c.copied ? 1u : 0u) << c.command;
        auto toast = std::dynamic_pointer_cast<AutoDismissModalVC>(home->presentedViewController());
        EXPECT_EQ(toast != nullptr, c.copied.has_value()) << c.command;
        if (toast) {
            EXPECT_EQ(toast->label->text(), "Prompt Copied");
        }
        // Silent on failure: only the dispatcher's own lines.
        EXPECT_EQ(lines().size(), 3u) << c.command;
    }
}

TEST_F(DeeplinkHandlerTest, CreatePrintsTheModeAndOpensTheResultPageWhenAModelIsNamed) {
    struct Case {
        std::string command;
        std::optional<std::string> line;  // the printed record or error; none: silent
        bool opens;
    };
    // The printed record shows the model as an optional. A model of the wrong type prints a
    // decoding error, and a bad escape prints nothing. Only a named model opens the result page.
    const std::vector<Case> cases = {
        {"/create/%7B%22model%22%3A%22anime%22%7D", R"(ModeResponse(model: Optional("anime")))", true},
        {"/create/%7B%22model%22%3A%22a+b%22%7D", R"(ModeResponse(model: Optional("a+b")))", true},
        {"/create/%7B%22other%22%3A1%7D", "ModeResponse(model: nil)", false},
        {"/create/%7B%22model%22%3A1%7D", std::nullopt, false},
        {"/create/%zz", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto home = shownScreen<HomeWVC>(appPage());
        console->clear();
        EXPECT_EQ(dispatch(home, bridgeURL(c.command)), Policy::cancel);
        const auto all = lines();
        // The first two lines are the URL and "catch all", so the command's own line, when there
        // is one, is the third.
        ASSERT_GE(all.size(), 3u);
        if (c.line) {
            EXPECT_EQ(all[2], *c.line) << c.command;
        }
        EXPECT_EQ(engine(home->webView.lock()).evaluatedScripts(),
                  c.opens ? std::vector<std::string>{"gotoResultPage()"} : std::vector<std::string>{});
    }
    // A record of the wrong type prints the decoding error; a URL without a payload prints nothing.
    auto home = shownScreen<HomeWVC>(appPage());
    console->clear();
    dispatch(home, bridgeURL("/create/%7B%22model%22%3A1%7D"));
    // Four lines: the dispatcher's three plus the decoding error.
    EXPECT_EQ(lines().size(), 4u);
    console->clear();
    dispatch(home, bridgeURL("/create/%zz"));
    // Three lines: an undecodable payload adds nothing to the dispatcher's own output.
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(DeeplinkHandlerTest, SettingsOpensFromEveryScreenThatCameFromTheStoryboard) {
    for (const std::string identifier : {"HomeWVC", "ArticleViewController"}) {
        // Screens made from the storyboard can reach it, so "/settings" can present
        // SettingsViewController from them.
        auto screen = std::dynamic_pointer_cast<SharedFeaturesVC>(storyboard()->instantiateViewController(identifier));
        ASSERT_NE(screen, nullptr);
        // The screen gets a view and a web view showing an app page before it becomes root, so the
        // sender check passes.
        screen->setView(std::make_shared<uikit::UIView>());
        auto webView = webViewShowing(appPage());
        screen->webView = webView;
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Runs the queued showing of the window before the command is sent.
        drain();
        platform::audiotoolbox::SystemSounds::shared().clear();
        EXPECT_EQ(dispatch(screen, bridgeURL("/settings")), Policy::cancel);
        EXPECT_EQ(sounds(), std::vector<platform::audiotoolbox::SystemSoundID>{1520});
        auto settings = std::dynamic_pointer_cast<SettingsViewController>(screen->presentedViewController());
        ASSERT_NE(settings, nullptr) << identifier;
        // The settings screen is presented with animation.
        EXPECT_TRUE(settings->lastTransitionAnimated());
    }
    // A screen made in code has no storyboard: the sound plays, nothing opens.
    auto home = shownScreen<HomeWVC>(appPage());
    platform::audiotoolbox::SystemSounds::shared().clear();
    dispatch(home, bridgeURL("/settings"));
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(DeeplinkHandlerTest, BackCommandsActOnTheirOwnScreensOnly) {
    auto home = shownScreen<HomeWVC>(appPage());
    auto webView = home->webView.lock();
    webView->loadRequest(webkit::URLRequest(appPage("home")));
    // Loading a second page gives the web view history to step back through.
    ASSERT_TRUE(webView->canGoBack());
    // "/go-back" leaves the home web view where it is; only "/navigate-back" steps back through
    // its history.
    dispatch(home, bridgeURL("/go-back"));
    EXPECT_EQ(webView->URL(), appPage("home"));
    dispatch(home, bridgeURL("/navigate-back"));
    EXPECT_EQ(webView->URL(), appPage());

    // "/go-back" closes an article screen that is presented.
    auto presenter = shownScreen<SharedFeaturesVC>(appPage());
    auto article = std::make_shared<ArticleViewController>();
    article->setView(std::make_shared<uikit::UIView>());
    auto articleWeb = webViewShowing(appPage("anime-pixmo-favpage"));
    article->webView = articleWeb;
    // The article is presented without animation, so after drain it is already the presented
    // controller.
    presenter->presentViewController(article, false);
    drain();
    ASSERT_EQ(presenter->presentedViewController(), article);
    // "/navigate-back" leaves a presented article in place, while "/go-back" dismisses it with
    // animation.
    dispatch(article, bridgeURL("/navigate-back"));
    drain();
    EXPECT_EQ(presenter->presentedViewController(), article);
    dispatch(article, bridgeURL("/go-back"));
    drain();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_TRUE(article->lastTransitionAnimated());
}

TEST_F(DeeplinkHandlerTest, ReloadAsksForAnInterstitialOnEveryScreenAndShowsItOnlyWhenNoneIsPreloaded) {
    enum class Kind { home, secondTab, article };
    struct Case {
        Kind screen;
        bool preloaded;
        std::vector<std::string> scripts;
    };
    const std::vector<Case> cases = {
        {Kind::home, false, {"reloadPage()"}},
        {Kind::secondTab, false, {}},
        {Kind::article, false, {}},
        // A preloaded interstitial swallows the request: nothing loads and nothing shows.
        {Kind::home, true, {"reloadPage()"}},
    };
    for (const auto& c : cases) {
        // Ads are reset per case so a preload from one case cannot serve the next.
        resetAds();
        std::shared_ptr<SharedFeaturesVC> screen;
        switch (c.screen) {
        case Kind::home: screen = shownScreen<HomeWVC>(appPage()); break;
        case Kind::secondTab: screen = shownScreen<Tab2WVC>(appPage()); break;
        case Kind::article: screen = shownScreen<ArticleViewController>(appPage()); break;
        }
        SCOPED_TRACE(screen->className() + (c.preloaded ? " preloaded" : ""));
        if (c.preloaded) {
            // Loads an interstitial ahead of time, then resets MobileAds so loadCount counts only
            // loads that the command starts.
            GoogleAdsHandler::shared().loadInterstitial(screen, false);
            drain();
            platform::ads::MobileAds::shared().reset();
        }
        console->clear();
        EXPECT_EQ(dispatch(screen, bridgeURL("/reload")), Policy::cancel);
        // The page call does not wait for the ad.
        EXPECT_EQ(engine(screen->webView.lock()).evaluatedScripts(), c.scripts);
        // The debug line names the screen by class and by its address formatted with %p, so the
        // expected text is built the same way.
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(screen.get()));
        EXPECT_TRUE(printed("debug:Ad loadInterstitialAd in <" + screen->className() + ": " + address + "> true"));
        drain();
        // Without a preload, one load starts and, after drain, its ad is presented over the screen
        // in interstitial mode.
        EXPECT_EQ(platform::ads::MobileAds::shared().loadCount(platform::ads::AdFormat::interstitial),
                  c.preloaded ? 0u : 1u);
        auto shown = std::dynamic_pointer_cast<platform::ads::AdScreenViewController>(screen->presentedViewController());
        EXPECT_EQ(shown != nullptr, !c.preloaded);
        if (shown) {
            EXPECT_EQ(shown->ad(), GoogleAdsHandler::shared().interstitialAd);
            EXPECT_EQ(GoogleAdsHandler::shared().mode, GoogleAdsHandler::adMode::interstitial);
        }
    }
}

}  // namespace
}  // namespace pravix
