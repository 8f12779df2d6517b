/*
 * Tests that an SFSafariViewController reports its hand-over to the shower as pending until the
 * shower's result callback runs, keeps the first outcome it is given, and is not kept alive by
 * that callback. SetUp puts the main queue in virtual clock mode and installs a shower that
 * records each URL in shown and stores each result callback in pending, so every test decides
 * itself when and how a launch ends. TearDown resets the browser class and the queue again, so no
 * shower or queued work carries into the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using platform::foundation::URL;
using platform::safariservices::BrowserHandOver;
using platform::safariservices::SFSafariViewController;

// The browser view tells what became of the page it handed to the shower, and only once the
// shower has said so: a launch that is still on its way or that failed never reads as opened.
class BrowserHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        SFSafariViewController::reset();
        // The lambda captures this, so it may only be called while the fixture lives; TearDown
        // resets SFSafariViewController before the fixture goes away.
        SFSafariViewController::setShower([this](const URL& url, SFSafariViewController::HandOverResult finished) {
            shown.push_back(url.absoluteString());
            pending.push_back(std::move(finished));
        });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        SFSafariViewController::reset();
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
    }

    // Drains the main queue after the animated presentation, so the hand-over to the shower has
    // happened before the test looks at pending.
    std::shared_ptr<SFSafariViewController> present(const std::string& url) {
        auto browser = SFSafariViewController::create(*URL::fromString(url));
        screen->presentViewController(browser, true, nullptr);
        MainQueue::shared().drain();
        return browser;
    }

    std::shared_ptr<uikit::UIWindow> window = std::make_shared<uikit::UIWindow>();
    std::shared_ptr<uikit::UIViewController> screen = std::make_shared<uikit::UIViewController>();
    std::vector<std::string> shown;
    std::vector<SFSafariViewController::HandOverResult> pending;
};

TEST_F(BrowserHandOverTest, ThePageIsPendingUntilTheShowerSaysHowItEnded) {
    struct Case {
        std::string name;
        std::optional<std::string> failure;
        BrowserHandOver state;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"opened", std::nullopt, BrowserHandOver::Opened, ""},
        {"failed", std::string("Operation not supported"), BrowserHandOver::Failed, "Operation not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // pending is cleared for each case so pending.front() is this case's callback; shown is
        // not cleared, hence shown.back() below.
        pending.clear();
        auto browser = present("https://example.com/" + c.name);
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(shown.back(), "https://example.com/" + c.name);
        EXPECT_EQ(browser->handOver(), BrowserHandOver::Pending);

        // A nullopt failure ends the launch as Opened with an empty reason; a string ends it as
        // Failed with that string as the reason.
        pending.front()(c.failure);
        EXPECT_EQ(browser->handOver(), c.state);
        EXPECT_EQ(browser->handOverFailure(), c.reason);
        // A second word from the shower changes nothing: the first outcome stands.
        pending.front()(c.failure ? std::nullopt : std::optional<std::string>("late"));
        EXPECT_EQ(browser->handOver(), c.state);
        EXPECT_EQ(browser->handOverFailure(), c.reason);

        // Dismissing and draining frees screen for the next case, since a presenter that is
        // already presenting refuses another controller.
        screen->dismissViewController(false, nullptr);
        MainQueue::shared().drain();
    }
}

TEST_F(BrowserHandOverTest, AnOutcomeThatArrivesAfterTheViewIsGoneIsDropped) {
    auto browser = present("https://example.com/gone");
    ASSERT_EQ(pending.size(), 1u);
    screen->dismissViewController(false, nullptr);
    MainQueue::shared().drain();
    // After dismissal the test's pointer is the last strong reference, so releasing it must free
    // the view; the stored callback may hold it at most weakly.
    std::weak_ptr<SFSafariViewController> weak = browser;
    browser.reset();
    ASSERT_TRUE(weak.expired()) << "the shower's callback must not keep the view alive";
    // Calling the result callback after the view is gone must simply do nothing.
    pending.front()(std::string("Operation not supported"));
}

}  // namespace
