#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/ScriptOutcomeQueue.h"
#include "Platform/WebKit/WebEngine.h"
#include "Platform/WebKit/WKUserContentController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::webkit {

// A web engine with no pages: it keeps the navigation state machine of a real engine and records
// what the app asked of it, and tests play the page's part through the simulate/define calls.
//
// Navigations (loads, goBack, page-initiated ones) first ask the navigation policy. Allowed: a URL
// that serves a redirect (serveRedirect) asks the policy again for the redirect's target, marked
// as a redirect and with the same source frame; otherwise the response policy is asked for the
// document, and when it allows, the URL becomes current at once (the commit, told to the host) and
// the page's frames are gone; later, on the main queue, the document-end user scripts are recorded
// as injected and the navigation finishes (or fails, see failLoadsWith). Cancelled or dropped
// unanswered, at either step: nothing changes. A navigation whose request has no URL is asked
// about but, when allowed, goes nowhere.
//
// Frames: the page can hold frames of its own (simulateSubframeLoad). A frame's load asks the
// navigation policy (started by the main frame) and then the response policy (not for the main
// frame); only when both allow does the frame show its document, and only a frame with a document
// can navigate or post messages. Frames never change the main frame's URL or history.
//
// Scripts: every evaluated text is recorded at once. A script that calls a page function (`name(`
// at its start, after optional labels such as "javascript:"; the name may be dotted, as in
// "document.querySelector") runs the declared function later on the main queue; a call of a
// function the page does not define fails as the real engine does ("ReferenceError: Can't find
// variable: name"; for "a.b(" the error names `a`, or is a TypeError when the page declares other
// functions on `a`); any other script succeeds with an undefined result. Outcomes reach their
// completions on the main queue, never inside evaluateJavaScript; a completion whose web view has
// gone meanwhile gets a webViewInvalidated error. As from a real page, the outcome travels back on
// its own after the script has run, and no later event of the page (a navigation, a message, a
// load finishing) reaches the host before it (ScriptOutcomeQueue).
class HeadlessWebEngine final : public WebEngine, private WKUserContentObserver {
public:
    // What a page function gives back: nothing (undefined), a value, or a thrown error.
    using PageFunctionResult = std::variant<std::monostate, ScriptValue, WKError>;
    // Runs when the page function is called, with the text between the call's parentheses.
    using PageFunction = std::function<PageFunctionResult(const std::string& arguments)>;

    enum class DecisionOutcome { pending, allowed, cancelled, dropped };
    struct Decision {
        WKNavigationAction action;
        DecisionOutcome outcome = DecisionOutcome::pending;
    };
    struct ResponseDecision {
        WKNavigationResponse response;
        DecisionOutcome outcome = DecisionOutcome::pending;
    };
    // Names a frame inside the page; never reused, and dead once the main frame commits a new page.
    using FrameID = std::uint64_t;
    struct FileLoad {
        platform::foundation::URL url;
        platform::foundation::URL readAccessURL;
    };
    struct InjectedScript {
        std::optional<platform::foundation::URL> pageURL;
        WKUserScript script;
    };

    explicit HeadlessWebEngine(WebEngineHost& host);
    ~HeadlessWebEngine() override;

    // The headless engine of `webView`; the web view must have been made with it.
    static HeadlessWebEngine& of(WKWebView& webView);

    // WebEngine
    void loadRequest(const URLRequest& request) override;
    void loadFileURL(const platform::foundation::URL& url,
        const platform::foundation::URL& readAccessURL) override;
    std::optional<platform::foundation::URL> currentURL() const override { return currentURL_; }
    bool canGoBack() const override { return !backList_.empty(); }
    void goBack() override;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;
    void setInspectable(bool inspectable) override { inspectable_ = inspectable; }
    void setAllowsBackForwardNavigationGestures(bool allows) override { backForwardGestures_ = allows; }

    // --- The page's part, driven by tests ---

    // The page navigates (a link, a location change) to `url`, or with a request that has no URL.
    void simulateNavigation(const platform::foundation::URL& url,
        WKNavigationType type = WKNavigationType::linkActivated);
    void simulateNavigation(const URLRequest& request,
        WKNavigationType type = WKNavigationType::linkActivated);
    // The current page posts `body` under `name`, delivered at once to the registered handler.
    // False when no live handler took it.
    bool simulateScriptMessage(const std::string& name, ScriptValue body);

    // The current page makes a frame (an iframe) that loads `url`; see the class comment.
    FrameID simulateSubframeLoad(const platform::foundation::URL& url);
    // The frame navigates itself to `url`; nothing when it has no document or is gone.
    void simulateNavigation(FrameID frame, const platform::foundation::URL& url,
        WKNavigationType type = WKNavigationType::linkActivated);
    // The frame's document posts a message; false when it has none, is gone or no handler took it.
    bool simulateScriptMessage(FrameID frame, const std::string& name, ScriptValue body);
    // The document the frame shows; empty while it has none and once it is gone.
    std::optional<platform::foundation::URL> subframeURL(FrameID frame) const;

    // From now on a load of `from` is answered by a server's redirect to `to`.
    void serveRedirect(const platform::foundation::URL& from, const platform::foundation::URL& to);

    // Declares a function of the page; declarations outlive page loads until removed.
    void definePageFunction(const std::string& name);                       // returns undefined
    void definePageFunction(const std::string& name, ScriptValue result);   // returns `result`
    void definePageFunction(const std::string& name, WKError error);        // throws `error`
    void definePageFunction(const std::string& name, PageFunction function);
    void removePageFunction(const std::string& name);

    // While set, allowed navigations fail with `error` instead of finishing.
    void failLoadsWith(std::optional<WKError> error) { loadFailure_ = std::move(error); }

    // --- What the app asked, for assertions ---

    const std::vector<URLRequest>& loadedRequests() const { return loadedRequests_; }
    const std::vector<FileLoad>& fileLoads() const { return fileLoads_; }
    // The scripts evaluated, oldest first; a long run keeps only the latest (at least
    // scriptHistory of them), so that a headless app does not grow with every call it makes.
    static constexpr std::size_t scriptHistory = 1024;
    const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
    const std::vector<Decision>& decisions() const { return decisions_; }
    const std::vector<ResponseDecision>& responseDecisions() const { return responseDecisions_; }
    std::size_t droppedDecisionCount() const;
    // Scripts the engine injected into finished pages, in injection order.
    const std::vector<InjectedScript>& injectedUserScripts() const { return injectedUserScripts_; }
    // Earlier pages, oldest first (the current one is not included).
    const std::vector<platform::foundation::URL>& backList() const { return backList_; }
    bool isInspectable() const { return inspectable_; }
    bool allowsBackForwardNavigationGestures() const { return backForwardGestures_; }
    // Handler names and user scripts as the page currently sees them.
    const std::vector<std::string>& registeredMessageHandlerNames() const { return handlerNames_; }

private:
    struct Subframe {
        std::optional<platform::foundation::URL> url;  // its document, once both policies allowed one
    };
    // Where an allowed navigation's document goes: the main frame, or the frame of that ID.
    using Target = std::optional<FrameID>;

    void userContentControllerDidChange(WKUserContentController& controller) override;
    WKFrameInfo mainFrameInfo() const;
    void navigate(const WKNavigationAction& action, bool isBackNavigation, Target target = std::nullopt,
        int redirects = 0);
    void respond(const WKNavigationAction& action, bool isBackNavigation, Target target);
    void commit(const WKNavigationAction& action, bool isBackNavigation);
    void finish(std::uint64_t identifier, const URLRequest& request);
    // Before an event of the page: the outcomes of scripts it ran earlier go first. False when a
    // completion let go of this engine.
    bool deliverEarlierOutcomes();

    WebEngineHost& host_;
    WKUserContentController* observedController_ = nullptr;
    std::shared_ptr<bool> alive_;  // queued blocks and decision handlers hold it weakly
    ScriptOutcomeQueue outcomes_;

    std::optional<platform::foundation::URL> currentURL_;
    std::vector<platform::foundation::URL> backList_;
    std::uint64_t nextNavigationIdentifier_ = 1;
    std::uint64_t latestCommitted_ = 0;  // only the latest committed navigation may finish
    bool inspectable_ = false;
    bool backForwardGestures_ = false;
    std::optional<WKError> loadFailure_;
    std::map<std::string, PageFunction> pageFunctions_;
    std::vector<std::string> handlerNames_;
    std::map<FrameID, Subframe> subframes_;
    FrameID nextFrameID_ = 1;
    std::map<std::string, platform::foundation::URL> redirects_;  // absolute text -> target

    std::vector<URLRequest> loadedRequests_;
    std::vector<FileLoad> fileLoads_;
    std::vector<std::string> evaluatedScripts_;
    std::vector<Decision> decisions_;
    std::vector<ResponseDecision> responseDecisions_;
    std::vector<InjectedScript> injectedUserScripts_;
};

}  // namespace platform::webkit
