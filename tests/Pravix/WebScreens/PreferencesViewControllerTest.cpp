/*
 * Presents the preference screen through the fixture's present helper and checks what it loads and
 * how it sets up its web view. Case tables pick a variant and a file name, then compare the single
 * loaded request, the printed log lines and the close controls against expected values. Layout
 * passes are checked for the night-mode script chosen from the window's and the system's interface
 * style, and the close button and the no-network alert are driven directly. Looping tests dismiss
 * the screen and drain the queue after each case, so the next one presents over the plain root
 * screen again.
 */
#include "Pravix/WebScreens/PreferencesViewController.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Pravix/Shell/PageQuery.h"
#include "tests/Pravix/WebScreens/PreferencesViewControllerTestFixture.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;

class PreferencesViewControllerTest : public test::PreferencesFixture {
protected:
    // The shared page query with its leading question mark, percent-encoded with the URL-query
    // character set; expected page URLs put it right after the page file's absolute string, and
    // the dereference assumes the encoding succeeds.
    static std::string encodedQuery() {
        return *foundation::addingPercentEncoding("?" + commonPageQuery(), foundation::CharacterSet::urlQueryAllowed());
    }
};

TEST_F(PreferencesViewControllerTest, PageFileAndModeFollowTheVariantAndFileName) {
    // closeFlag is both what present passes to the screen and the expected hidden state of both
    // close controls; changePrefLookedUp says whether the log names the changePref page as the
    // local file path instead of "no local file path".
    struct Case {
        std::string variant;
        std::string fileName;
        bool closeFlag;
        std::string page;  // the page file loaded
        std::string tail;  // what follows the encoded common query
        bool changePrefLookedUp;
    };
    // The tails show the file name shaping the query: changePref becomes pageType=change&fromChat,
    // plan and goals add a fragment of their own name, and other names pass through encoded, as
    // "my mode" gives my%20mode. The page file follows the variant: glasfen loads commentGPT,
    // ruxmoor loads onboarding_CGPT, and tessaly and halbrin load onboarding.
    const std::vector<Case> cases = {
        {"com.dovrel.tessaly", "onboarding", true, "onboarding", "&pageType=onboarding", false},
        {"com.dovrel.tessaly", "changePref", false, "onboarding", "&pageType=change&fromChat", false},
        {"com.dovrel.halbrin", "plan", false, "onboarding", "&pageType=plan#plan", false},
        {"com.dovrel.tessaly", "goals", false, "onboarding", "&pageType=goals#goals", false},
        {"com.dovrel.tessaly", "my mode", false, "onboarding", "&pageType=my%20mode", false},
        {"com.dovrel.glasfen", "changePref", false, "commentGPT", "&pageType=change&fromChat", true},
        {"com.dovrel.glasfen", "onboarding", true, "commentGPT", "&pageType=onboarding", true},
        {"com.dovrel.ruxmoor", "onboarding", true, "onboarding_CGPT", "&pageType=onboarding", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.fileName);
        useVariant(c.variant);
        // Clearing the console makes the printed checks below see only this case's lines, not
        // those of earlier presentations.
        console->clear();
        auto screen = present(c.fileName, c.closeFlag);
        auto webView = screen->webV.lock();
        ASSERT_NE(webView, nullptr);

        // For the first row this is the onboarding page's absolute string, then the encoded query,
        // then &pageType=onboarding.
        const std::string expected = appPage(c.page).absoluteString() + encodedQuery() + c.tail;
        const auto& requests = engineOf(screen).loadedRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].url->absoluteString(), expected);
        // The web view's own URL matching the request shows the screen's navigation decision let
        // its first load through.
        EXPECT_EQ(webView->URL()->absoluteString(), expected) << "the page's own load is allowed";

        EXPECT_TRUE(printed("url to send 2: " + expected));
        EXPECT_TRUE(printed("filename: " + c.fileName));
        // Only the glasfen and ruxmoor rows log the changePref page as the local file path; the
        // others log the fixed fallback text.
        EXPECT_TRUE(printed("local file path: " +
                            (c.changePrefLookedUp ? appPage("changePref").absoluteString() : "no local file path")));
        EXPECT_TRUE(printed("context: "));

        EXPECT_EQ(screen->closeImg.lock()->isHidden(), c.closeFlag);
        EXPECT_EQ(screen->closeBtn.lock()->isHidden(), c.closeFlag);
        // Dismissing without animation and draining returns the root to presenting nothing before
        // the next case.
        root->dismissViewController(false);
        drain();
    }
}

TEST_F(PreferencesViewControllerTest, TheWebViewIsPreparedForAFixedUnzoomablePage) {
    auto screen = present("onboarding", true);
    auto webView = screen->webV.lock();
    // File URL access must be on for the local page to load its neighbouring files.
    EXPECT_EQ(webView->configuration().preferences().value("allowFileAccessFromFileURLs"), true);
    EXPECT_TRUE(webView->isInspectable());
    EXPECT_FALSE(webView->allowsBackForwardNavigationGestures());
    EXPECT_FALSE(webView->scrollView()->showsVerticalScrollIndicator());
    EXPECT_FALSE(webView->scrollView()->showsHorizontalScrollIndicator());
    EXPECT_EQ(webView->navigationDelegate(), screen);
    EXPECT_EQ(webView->uiDelegate(), screen);
    for (const auto& line : console->lines()) {
        // Each logged line is checked from its start, so any message about an unset storyboard key
        // or any storyboard complaint fails the test.
        EXPECT_EQ(line.rfind("Failed to set", 0), std::string::npos) << "the scene has a key no view takes";
        EXPECT_EQ(line.rfind("Storyboard", 0), std::string::npos) << line;
    }

    const auto& scripts = webView->configuration().userContentController().userScripts();
    ASSERT_EQ(scripts.size(), 1u);
    // Pinning the length as well as the text means any edit to the viewport script must update
    // this count too.
    EXPECT_EQ(scripts[0].source.size(), 232u);
    EXPECT_EQ(scripts[0].source, PreferencesViewController::viewportScript);
    EXPECT_EQ(scripts[0].injectionTime, webkit::WKUserScriptInjectionTime::atDocumentEnd);
    EXPECT_TRUE(scripts[0].forMainFrameOnly);
    // Draining lets the engine run the page load, which is when the end-of-document script gets
    // recorded as injected.
    drain();
    ASSERT_FALSE(engineOf(screen).injectedUserScripts().empty());
    EXPECT_EQ(engineOf(screen).injectedUserScripts().back().script, scripts[0]);
}

TEST_F(PreferencesViewControllerTest, AMissingPageFileLeavesTheQueryAlone) {
    // With the page file gone the request has no file part in front: only the encoded query and
    // the page type remain.
    std::filesystem::remove(resources() / "Pages" / "onboarding.html");
    auto screen = present("onboarding");
    const auto& requests = engineOf(screen).loadedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url->absoluteString(), encodedQuery() + "&pageType=onboarding");
}

TEST_F(PreferencesViewControllerTest, EveryLayoutPassTellsThePageTheWindowsStyle) {
    struct Case {
        std::string name;
        bool appDelegate;
        bool delegateWindow;
        uikit::UIUserInterfaceStyle windowStyle;
        uikit::UIUserInterfaceStyle systemStyle;
        std::string script;
    };
    using Style = uikit::UIUserInterfaceStyle;
    // Only a dark override on a window held by a launched app delegate gives nightModeSwitch(1); a
    // light or unspecified window, a delegate without a window and no delegate at all each give 2,
    // even on a dark system.
    const std::vector<Case> cases = {
        {"dark window", true, true, Style::Dark, Style::Light, "javascript:nightModeSwitch(1)"},
        {"light window on a dark system", true, true, Style::Light, Style::Dark, "javascript:nightModeSwitch(2)"},
        {"unspecified window on a dark system", true, true, Style::Unspecified, Style::Dark,
         "javascript:nightModeSwitch(2)"},
        {"app delegate without a window", true, false, Style::Dark, Style::Dark, "javascript:nightModeSwitch(2)"},
        {"no app delegate", false, false, Style::Dark, Style::Dark, "javascript:nightModeSwitch(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the shared application keeps the delegate of the previous case from deciding
        // this one.
        uikit::UIApplication::shared().reset();
        if (c.appDelegate) {
            auto delegate = std::make_shared<test::WindowOnlyAppDelegate>();
            uikit::UIApplication::shared().launch(delegate, nullptr);
            if (c.delegateWindow) {
                delegate->window = window;
            }
        }
        uikit::UIScreen::main().setSystemUserInterfaceStyle(c.systemStyle);
        window->setOverrideUserInterfaceStyle(c.windowStyle);

        auto screen = present("onboarding");
        auto& page = engineOf(screen);
        auto scrollView = screen->webV.lock()->scrollView();
        // Nonzero insets are set so the check below proves the layout pass clears them to zero.
        scrollView->setContentInset(uikit::UIEdgeInsets{20, 0, 34, 0});
        // Counting before the layout pass ties exactly one new evaluated script to it.
        const std::size_t before = page.evaluatedScripts().size();
        console->clear();
        screen->view()->setNeedsLayout();
        drain();
        ASSERT_EQ(page.evaluatedScripts().size(), before + 1);
        EXPECT_EQ(page.evaluatedScripts().back(), c.script);
        EXPECT_TRUE(printed(c.script));
        EXPECT_TRUE(printed("injecting js - " + c.script));
        // The page does not define the function here: the failure is printed and nothing else.
        EXPECT_TRUE(printed("js exception: ReferenceError: Can't find variable: nightModeSwitch"));
        EXPECT_EQ(scrollView->contentInset(), uikit::UIEdgeInsets{});
        EXPECT_EQ(scrollView->contentInsetAdjustmentBehavior(), uikit::UIScrollViewContentInsetAdjustmentBehavior::Never);
        root->dismissViewController(false);
        drain();
    }
    // Restores the light system style so later tests do not start on a dark system.
    uikit::UIScreen::main().setSystemUserInterfaceStyle(uikit::UIUserInterfaceStyle::Light);
}

TEST_F(PreferencesViewControllerTest, TheCloseControlDismissesAnimated) {
    auto screen = present("changePref");
    ASSERT_FALSE(screen->closeBtn.lock()->isHidden());
    // Fires the button's touch-up-inside actions, the path a tap takes.
    screen->closeBtn.lock()->sendActions(uikit::UIControlEvent::TouchUpInside);
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Unlike the unanimated dismissals used for cleanup, the close control's dismissal is
    // animated.
    EXPECT_TRUE(screen->lastTransitionAnimated());
}

TEST_F(PreferencesViewControllerTest, TheNoNetworkAlertIsTitledWithTheDisplayName) {
    // Runs once with no display name in Info.json and once with one; without it the alert title
    // falls back to the empty string.
    for (const std::optional<std::string>& name : {std::optional<std::string>{}, std::optional<std::string>{"My App"}}) {
        SCOPED_TRACE(name.value_or("(no display name)"));
        writeResource("Info.json", name ? R"({"CFBundleDisplayName": ")" + *name + "\"}" : "{}");
        useVariant("com.dovrel.tessaly");
        auto screen = present("onboarding");
        screen->showNoInternetAlert();
        drain();
        auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), name.value_or(""));
        EXPECT_EQ(alert->message(), "Internet not available, Check your network connectivity and try again");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
        EXPECT_EQ(alert->actions()[0].style, uikit::UIAlertActionStyle::Default);
        EXPECT_TRUE(alert->lastTransitionAnimated());
        // tapAction returns whether the action at that index ran; OK closes only the alert, so the
        // screen below stays presented.
        EXPECT_TRUE(alert->tapAction(0));
        drain();
        EXPECT_TRUE(presented(screen)) << "the alert closes itself only";
        root->dismissViewController(false);
        drain();
    }
}

}  // namespace
}  // namespace pravix
