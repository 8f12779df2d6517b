/*
 * Support for desktop tests that drive real WebKitGTK web views: bounded waits on the main queue,
 * file helpers, a navigation delegate and a script message handler that record every callback, and
 * a fixture. In SetUp, WebKitGtkTest switches the main queue to real time and installs a WebKitGTK
 * engine factory over a fresh network session. TearDown removes both again. Each test gets a temp
 * directory and one shared RecordingDelegate, which makeWebView attaches to every view it makes,
 * so loadAndWait can count finished loads on it.
 */
#pragma once

#include "Desktop/GtkCompat.h"
#include "Desktop/WebKitGtkEngine.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/WKNavigationDelegate.h"
#include "Platform/WebKit/WKScriptMessageHandler.h"
#include "Platform/WebKit/WKWebView.h"
#include "Platform/WebKit/WebEngineFactory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pravix::desktop::test {

namespace webkit = platform::webkit;

// Real WebKit answers in real time; every wait is bounded so a stuck engine fails one test.
constexpr double kWaitSeconds = 20;

// Runs the main queue until condition holds or the seconds pass. Callers assert on the result and
// treat false as a timeout.
inline bool waitFor(const std::function<bool()>& condition, double seconds = kWaitSeconds)
{
    return platform::dispatch::MainQueue::shared().runUntil(condition, seconds);
}

// Lets the loop run for a while, for checks that something does NOT happen.
inline void settle(double seconds = 0.5)
{
    // The condition never holds, so the loop always runs for the whole period.
    platform::dispatch::MainQueue::shared().runUntil([] { return false; }, seconds);
}

inline platform::foundation::URL fileURL(const std::filesystem::path& path)
{
    return platform::foundation::URL::fileURLWithPath(path);
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // The default open mode truncates, so an existing file is replaced. A failed open is not
    // reported.
    std::ofstream(path) << text;
}

// A navigation delegate whose answers the test chooses, and that remembers what it was told.
class RecordingDelegate : public webkit::WKNavigationDelegate {
public:
    // allow and cancel answer at once; hold keeps the handler in held for the test to answer
    // later; drop leaves the handler unanswered.
    enum class Mode { allow, cancel, hold, drop };

    Mode mode = Mode::allow;
    // Whether documents of frames inside the page are refused (the main frame's always load).
    bool refuseFrameDocuments = false;
    std::vector<webkit::WKNavigationAction> actions;
    std::vector<webkit::WKDecisionHandler> held;
    std::vector<webkit::WKNavigationResponse> responses;
    std::vector<std::string> committed;
    std::vector<std::string> finished;
    std::vector<std::string> failures;

    void webViewDecidePolicyForNavigationActionDecisionHandler(webkit::WKWebView&,
        const webkit::WKNavigationAction& action, webkit::WKDecisionHandler decisionHandler) override
    {
        // The action is recorded before the mode is applied, so held and dropped actions are
        // counted too.
        actions.push_back(action);
        switch (mode) {
        case Mode::allow:
            decisionHandler.allow();
            break;
        case Mode::cancel:
            decisionHandler.cancel();
            break;
        case Mode::hold:
            held.push_back(std::move(decisionHandler));
            break;
        case Mode::drop:
            break;
        }
    }

    void webViewDecidePolicyForNavigationResponseDecisionHandler(webkit::WKWebView&,
        const webkit::WKNavigationResponse& response, webkit::WKDecisionHandler decisionHandler) override
    {
        responses.push_back(response);
        // Only documents of frames inside the page are refused. The main frame's document is
        // always allowed.
        if (refuseFrameDocuments && !response.isForMainFrame) {
            decisionHandler.cancel();
        } else {
            decisionHandler.allow();
        }
    }

    void webViewDidCommitNavigation(webkit::WKWebView&, const webkit::WKNavigation& navigation) override
    {
        // A navigation whose request has no URL is recorded as an empty string, so the count still
        // matches the number of callbacks.
        committed.push_back(navigation.request.url ? navigation.request.url->absoluteString() : "");
    }

    void webViewDidFinishNavigation(webkit::WKWebView&, const webkit::WKNavigation& navigation) override
    {
        finished.push_back(navigation.request.url ? navigation.request.url->absoluteString() : "");
    }

    void webViewDidFailNavigationWithError(webkit::WKWebView&, const webkit::WKNavigation&,
        const webkit::WKError& error) override
    {
        failures.push_back(error.localizedDescription);
    }
};

class RecordingHandler : public webkit::WKScriptMessageHandler {
public:
    std::vector<webkit::WKScriptMessage> messages;

    void userContentControllerDidReceiveScriptMessage(webkit::WKUserContentController&,
        const webkit::WKScriptMessage& message) override
    {
        messages.push_back(message);
    }
};

// Web views made in a test run on WebKitGTK, with nothing kept between tests.
class WebKitGtkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Real clock mode lets the queue wait on WebKit's own events rather than on simulated
        // time.
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Real);
        session_ = gtkcompat::newNetworkSession({});
        webkit::WebEngineFactory::setDefault(WebKitGtkEngine::factory(session_));
    }

    void TearDown() override
    {
        // The default factory is cleared before the session is released, so no web view made later
        // is created from a released session.
        webkit::WebEngineFactory::setDefault(nullptr);
        g_object_unref(session_);
    }

    std::shared_ptr<webkit::WKWebView> makeWebView()
    {
        auto view = std::make_shared<webkit::WKWebView>();
        // Every view shares the fixture's one delegate, so its records mix the navigations of all
        // views made in a test.
        view->setNavigationDelegate(delegate);
        return view;
    }

    // Loads `path` and waits until its load has finished.
    bool loadAndWait(webkit::WKWebView& view, const std::filesystem::path& path)
    {
        const std::size_t before = delegate->finished.size();
        // Read access covers the whole temp directory, so a page can load files beside it. Any
        // navigation that finishes, not only this one, ends the wait.
        view.loadFileURL(fileURL(path), fileURL(dir.path()));
        return waitFor([&] { return delegate->finished.size() > before; });
    }

    pravix::test::TempDir dir;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

private:
    WebKitNetworkSession* session_ = nullptr;
};

}  // namespace pravix::desktop::test
