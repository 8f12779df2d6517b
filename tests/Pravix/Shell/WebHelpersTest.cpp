/*
 * Tests injectJS and openInSafari against a headless web view, and against a window whose root
 * screen presents view controllers. The main queue runs on a virtual clock and is drained by hand.
 * This shows that injectJS logs its script at once but reports a script error only after the queue
 * runs, and that openInSafari presents its browser through the queue. SFSafariViewController keeps
 * a record of presented URLs across presentations, cleared in SetUp, so the final count covers the
 * whole loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/WebKit/HeadlessWebEngine.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Shell/WebHelpers.h"

namespace {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using platform::foundation::ConsoleCapture;
using platform::safariservices::SFSafariViewController;

class WebHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        SFSafariViewController::reset();
    }
    void TearDown() override { MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual); }
};

TEST_F(WebHelpersTest, InjectJSPrintsTheScriptAndOnlyErrors) {
    auto webView = std::make_shared<platform::webkit::WKWebView>();
    auto& engine = platform::webkit::HeadlessWebEngine::of(*webView);
    // Only fine is defined on the page, so calling missing raises a ReferenceError while fine
    // succeeds without output.
    engine.definePageFunction("fine", platform::webkit::ScriptValue(1));

    ConsoleCapture console;
    pravix::injectJS(*webView, "fine()");
    pravix::injectJS(*webView, "missing('x')");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"injecting js - fine()", "injecting js - missing('x')"}));
    // Script results arrive through the main queue, and only the failing script adds a line.
    MainQueue::shared().drain();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"injecting js - fine()", "injecting js - missing('x')",
                                                         "js exception: ReferenceError: Can't find variable: missing"}));
}

TEST_F(WebHelpersTest, OpenInSafariShowsWebLinksOnly) {
    auto screen = std::make_shared<uikit::UIViewController>();
    auto window = std::make_shared<uikit::UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();

    struct Case {
        std::string url;
        bool shown;
    };
    // Only http and https, in any letter case, open the browser. Mail, file, unparseable and empty
    // URLs are ignored and print nothing.
    const std::vector<Case> cases = {
        {"https://example.com/terms", true}, {"http://example.com/a?b=c", true}, {"HTTPS://example.com", true},
        {"mailto:someone@example.com", false}, {"file:///etc/passwd", false},     {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        pravix::openInSafari(c.url, screen);
        MainQueue::shared().drain();
        const auto browser = std::dynamic_pointer_cast<SFSafariViewController>(screen->presentedViewController());
        EXPECT_EQ(browser != nullptr, c.shown) << c.url;
        if (c.shown) {
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->url().absoluteString(), c.url);
            // The browser opens without reader mode and is presented with animation.
            EXPECT_FALSE(browser->configuration().entersReaderIfAvailable);
            EXPECT_TRUE(browser->lastTransitionAnimated());
            EXPECT_EQ(console.lines(), std::vector<std::string>{"url shown externally: " + c.url});
            EXPECT_EQ(SFSafariViewController::presentedURLs().back(), c.url);
            // Dismissing and draining means the next case starts with nothing presented. Otherwise
            // presentedViewController would still return the earlier browser.
            screen->dismissViewController(false);
            MainQueue::shared().drain();
        } else {
            EXPECT_TRUE(console.lines().empty()) << c.url;
        }
    }
    // Three of the seven cases are web links, and each one is recorded once.
    EXPECT_EQ(SFSafariViewController::presentedURLs().size(), 3u);
}

}  // namespace
