/*
 * Shared helpers for web view tests. url parses text and fails the test on bad text.
 * RecordingDelegate answers policy questions in a mode the test picks and records every callback.
 * WebViewTest connects a fresh WKWebView on the headless engine to such a delegate. The shared
 * main queue is reset to a virtual clock before and after each test, so queued work runs only when
 * drain is called and none of it carries over between tests.
 */
#pragma once

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/HeadlessWebEngine.h"
#include "Platform/WebKit/WKNavigationDelegate.h"
#include "Platform/WebKit/WKWebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::webkit::test {

inline platform::foundation::URL url(const std::string& text)
{
    auto parsed = platform::foundation::URL::fromString(text);
    // A parse failure is reported as a test failure naming the offending text.
    EXPECT_TRUE(parsed.has_value()) << text;
    return *parsed;
}

// A navigation delegate whose answers a test chooses, and that remembers what it was told.
class RecordingDelegate : public WKNavigationDelegate {
public:
    // allow and cancel answer at once, and hold keeps the handler for the test to answer later.
    // ignore lets the handler go out of scope unanswered, which makes it report a drop.
    enum class Mode { allow, cancel, hold, ignore };

    Mode mode = Mode::allow;
    bool refuseFrameDocuments = false;            // documents not for the main frame are cancelled
    std::vector<WKNavigationAction> actions;
    std::vector<WKDecisionHandler> heldHandlers;  // Mode::hold keeps them for the test to answer
    std::vector<WKNavigationResponse> responses;
    std::vector<std::string> committed;           // absolute texts of committed navigations
    std::vector<std::string> finished;            // absolute texts of finished navigations
    std::vector<std::string> failures;            // error descriptions

    void webViewDecidePolicyForNavigationActionDecisionHandler(
        WKWebView&, const WKNavigationAction& action, WKDecisionHandler decisionHandler) override
    {
        actions.push_back(action);
        switch (mode) {
        case Mode::allow:
            decisionHandler.allow();
            break;
        case Mode::cancel:
            decisionHandler.cancel();
            break;
        case Mode::hold:
            // Moved into the list, so the handler stays unanswered and alive until the test
            // answers it or clears the list.
            heldHandlers.push_back(std::move(decisionHandler));
            break;
        case Mode::ignore:
            break;
        }
    }

    void webViewDecidePolicyForNavigationResponseDecisionHandler(
        WKWebView&, const WKNavigationResponse& response, WKDecisionHandler decisionHandler) override
    {
        responses.push_back(response);
        // Only responses for frames other than the main one are cancelled, and only while
        // refuseFrameDocuments is set; every other response is allowed.
        if (refuseFrameDocuments && !response.isForMainFrame) {
            decisionHandler.cancel();
        } else {
            decisionHandler.allow();
        }
    }

    void webViewDidCommitNavigation(WKWebView&, const WKNavigation& navigation) override
    {
        // A navigation with no request URL is recorded as an empty string, so the list still gains
        // one entry per callback.
        committed.push_back(navigation.request.url ? navigation.request.url->absoluteString() : "");
    }

    void webViewDidFinishNavigation(WKWebView&, const WKNavigation& navigation) override
    {
        finished.push_back(navigation.request.url ? navigation.request.url->absoluteString() : "");
    }

    void webViewDidFailNavigationWithError(WKWebView&, const WKNavigation&, const WKError& error) override
    {
        failures.push_back(error.localizedDescription);
    }
};

// A web view on the headless engine with a recording delegate, on a virtual-clock main queue.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is reset before the web view exists, so any work the view queues while being
        // built waits for drain.
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        webView = std::make_shared<WKWebView>();
        delegate = std::make_shared<RecordingDelegate>();
        webView->setNavigationDelegate(delegate);
    }

    // Reset again so work this test left queued cannot run during the next test.
    void TearDown() override { platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual); }

    // Reaches the headless engine behind the web view, so a test can script pages or inspect what
    // ran.
    HeadlessWebEngine& engine() { return HeadlessWebEngine::of(*webView); }
    // Runs queued main-queue work and returns the count the queue reports.
    std::size_t drain() { return platform::dispatch::MainQueue::shared().drain(); }
    std::string currentURLText() const
    {
        auto current = webView->URL();
        return current ? current->absoluteString() : "<none>";
    }

    std::shared_ptr<WKWebView> webView;
    std::shared_ptr<RecordingDelegate> delegate;
};

}  // namespace platform::webkit::test
