/*
 * Drives the headless engine's navigations and script evaluations. A navigation goes through
 * navigate (the navigation policy, asked again for each served redirect), then respond (the
 * response policy), then either commit for the main frame or a URL update for a subframe; finish
 * runs later on the main queue. Each stage records its decision by index and gives the host a
 * WKDecisionHandler whose callbacks first check the weakly held alive_ flag. evaluateJavaScript
 * records the text and looks for a leading call with parseCall; the matching page function then
 * runs in a main-queue block, and its outcome goes through outcomes_. Every simulated page event
 * first calls deliverEarlierOutcomes, so earlier script completions reach the app before it.
 */
#include "Platform/WebKit/HeadlessWebEngine.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/WebKit/WKWebView.h"
#include "Platform/WebKit/WKWebViewConfiguration.h"

#include <cstdlib>

namespace platform::webkit {

namespace {

using platform::dispatch::MainQueue;
using platform::foundation::URL;

// The arguments are kept as raw text; page functions receive that text unparsed.
struct ParsedCall {
    std::string name;       // possibly dotted: "document.querySelector"
    std::string arguments;  // the text between the call's parentheses
};

// ASCII only: '_' and '$' count as letters, as in JavaScript, but non-ASCII letters end an
// identifier.
bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool isIdentifierPart(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isSpace(char c)
{
    // Only these four characters count as space; a form feed or vertical tab stops the scan.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text up to the parenthesis that closes the one just before `from`, skipping string literals;
// the rest of the text when it never closes.
std::string argumentsText(const std::string& script, std::size_t from)
{
    // Depth starts at 1 for the parenthesis just before `from`. For "f(a(b), 'x)')" read from
    // after "f(", the inner "(b)" goes to 2 and back, the ')' inside the quotes is skipped, and
    // the final ')' brings depth to 0, giving "a(b), 'x)'".
    int depth = 1;
    char quote = 0;
    for (std::size_t i = from; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            if (c == '\\') {
                // The escaped character is skipped, so an escaped quote does not end the literal.
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return script.substr(from, i - from);
        }
    }
    // An unclosed call such as "f(a" gives "a".
    return script.substr(from);
}

// A script that starts with a call of a (possibly dotted) name, after optional statement labels
// such as "javascript:"; anything else is no call.
std::optional<ParsedCall> parseCall(const std::string& script)
{
    // For "javascript:foo.bar(1)": "javascript" is undotted and followed by ':', so it is skipped
    // as a label; "foo.bar" is then followed by '(' and the result is name "foo.bar" with
    // arguments "1".
    std::size_t i = 0;
    while (true) {
        while (i < script.size() && isSpace(script[i])) {
            ++i;
        }
        if (i >= script.size() || !isIdentifierStart(script[i])) {
            return std::nullopt;
        }
        const std::size_t start = i;
        bool dotted = false;
        while (i < script.size()) {
            if (isIdentifierPart(script[i])) {
                ++i;
            } else if (script[i] == '.' && i + 1 < script.size() && isIdentifierStart(script[i + 1])) {
                dotted = true;
                ++i;
            } else {
                break;
            }
        }
        std::string name = script.substr(start, i - start);
        while (i < script.size() && isSpace(script[i])) {
            ++i;
        }
        // A dotted name cannot be a label, so "a.b: x()" falls through and is no call.
        if (i < script.size() && script[i] == ':' && !dotted) {
            ++i;  // a label: the statement after it is what runs
            continue;
        }
        if (i < script.size() && script[i] == '(') {
            return ParsedCall{std::move(name), argumentsText(script, i + 1)};
        }
        // Any other character after the name means no call: "x = f()" stops at '='.
        return std::nullopt;
    }
}

// "foo" gives a ReferenceError naming foo. "a.b" gives a TypeError when some function such as
// "a.c" is defined, and otherwise a ReferenceError naming "a". For "a.b.c" the object is "a",
// taken up to the first dot.
WKError missingFunctionError(const std::string& name, const std::map<std::string, HeadlessWebEngine::PageFunction>& functions)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
        return WKError::javaScriptException("ReferenceError: Can't find variable: " + name);
    }
    // The object exists when the page declares any function on it; then only the member is missing.
    const std::string object = name.substr(0, dot);
    for (const auto& entry : functions) {
        // A starts-with test: the object's prefix must be at the start of the declared name.
        if (entry.first.rfind(object + ".", 0) == 0) {
            return WKError::javaScriptException("TypeError: " + name + " is not a function. (In '" + name
                + "(...)', '" + name + "' is undefined)");
        }
    }
    return WKError::javaScriptException("ReferenceError: Can't find variable: " + object);
}

std::string subjectOf(const URLRequest& request)
{
    // The text the decision handler is labelled with.
    return request.url ? request.url->absoluteString() : std::string("a request without a URL");
}

}  // namespace

HeadlessWebEngine::HeadlessWebEngine(WebEngineHost& host)
    : host_(host), alive_(std::make_shared<bool>(true))
{
    // The handler names are read once here; after that, userContentControllerDidChange keeps them
    // current.
    observedController_ = &host_.configuration().userContentController();
    observedController_->addObserver(this);
    handlerNames_ = observedController_->scriptMessageHandlerNames();
}

HeadlessWebEngine::~HeadlessWebEngine()
{
    // Resetting the flag first makes every weak copy held by queued blocks and pending handlers
    // expire, so those run as no-ops from now on.
    alive_.reset();
    observedController_->removeObserver(this);
}

HeadlessWebEngine& HeadlessWebEngine::of(WKWebView& webView)
{
    // Another engine behind the view is a usage error, so the process aborts instead of returning
    // a reference.
    auto* engine = dynamic_cast<HeadlessWebEngine*>(&webView.engine());
    if (engine == nullptr) {
        platform::foundation::Console::print("HeadlessWebEngine::of: the web view runs another engine");
        std::abort();
    }
    return *engine;
}

WKFrameInfo HeadlessWebEngine::mainFrameInfo() const
{
    // Navigation actions take this as their source frame, so it reports the page being left.
    return WKFrameInfo{true, URLRequest(currentURL_)};
}

void HeadlessWebEngine::loadRequest(const URLRequest& request)
{
    // Recorded before the policy is asked, so a cancelled load is still listed.
    loadedRequests_.push_back(request);
    navigate(WKNavigationAction{request, WKNavigationType::other, mainFrameInfo()}, false);
}

void HeadlessWebEngine::loadFileURL(const URL& url, const URL& readAccessURL)
{
    // Recorded even when the call is refused below.
    fileLoads_.push_back(FileLoad{url, readAccessURL});
    if (!url.isFileURL() || !readAccessURL.isFileURL()) {
        // The platform refuses such a call outright; nothing is loaded.
        platform::foundation::Console::print("WKWebView: loadFileURL needs file URLs, got " + url.absoluteString()
            + " and " + readAccessURL.absoluteString());
        return;
    }
    navigate(WKNavigationAction{URLRequest(url), WKNavigationType::other, mainFrameInfo()}, false);
}

void HeadlessWebEngine::goBack()
{
    if (backList_.empty()) {
        return;
    }
    // The entry is popped only when the back navigation commits, so a cancelled or dropped one
    // leaves the back list as it was.
    navigate(WKNavigationAction{URLRequest(backList_.back()), WKNavigationType::backForward, mainFrameInfo()}, true);
}

void HeadlessWebEngine::simulateNavigation(const URL& url, WKNavigationType type)
{
    simulateNavigation(URLRequest(url), type);
}

void HeadlessWebEngine::simulateNavigation(const URLRequest& request, WKNavigationType type)
{
    // A completion may have destroyed the engine; then no member may be touched.
    if (!deliverEarlierOutcomes()) {
        return;
    }
    navigate(WKNavigationAction{request, type, mainFrameInfo()}, false);
}

HeadlessWebEngine::FrameID HeadlessWebEngine::simulateSubframeLoad(const URL& url)
{
    if (!deliverEarlierOutcomes()) {
        // Frame IDs start at 1, so 0 never names a frame and subframeURL(0) is always empty.
        return 0;
    }
    const FrameID frame = nextFrameID_++;
    // The frame exists without a document until both policies allow its load.
    subframes_[frame] = Subframe{};
    // The page that holds the frame starts its first load.
    navigate(WKNavigationAction{URLRequest(url), WKNavigationType::other, mainFrameInfo()}, false, frame);
    return frame;
}

void HeadlessWebEngine::simulateNavigation(FrameID frame, const URL& url, WKNavigationType type)
{
    auto found = subframes_.find(frame);
    // A frame with no document yet cannot navigate.
    if (found == subframes_.end() || !found->second.url) {
        return;  // no document, so nothing that could navigate
    }
    if (!deliverEarlierOutcomes()) {
        return;
    }
    // The source frame is the subframe's own document, not the main frame.
    navigate(WKNavigationAction{URLRequest(url), type, WKFrameInfo{false, URLRequest(found->second.url)}}, false,
        frame);
}

bool HeadlessWebEngine::simulateScriptMessage(FrameID frame, const std::string& name, ScriptValue body)
{
    auto found = subframes_.find(frame);
    if (found == subframes_.end() || !found->second.url) {
        return false;
    }
    // The frame's URL is read before outcomes are delivered, because a completion may run app code
    // that commits a page, which clears subframes_ and leaves `found` dangling.
    WKScriptMessage message{name, std::move(body), WKFrameInfo{false, URLRequest(found->second.url)}};
    if (!deliverEarlierOutcomes()) {
        return false;
    }
    return host_.didReceiveScriptMessage(message);
}

std::optional<URL> HeadlessWebEngine::subframeURL(FrameID frame) const
{
    auto found = subframes_.find(frame);
    return found == subframes_.end() ? std::nullopt : found->second.url;
}

void HeadlessWebEngine::serveRedirect(const URL& from, const URL& to)
{
    // Keyed by absolute text; a second call for the same URL replaces the target.
    redirects_.insert_or_assign(from.absoluteString(), to);
}

void HeadlessWebEngine::navigate(const WKNavigationAction& action, bool isBackNavigation, Target target,
    int redirects)
{
    // The handler keeps the index, not a reference, because decisions_ can grow and reallocate
    // before the host answers.
    const std::size_t index = decisions_.size();
    decisions_.push_back(Decision{action, DecisionOutcome::pending});
    std::weak_ptr<bool> alive = alive_;
    // The second callback marks the decision dropped when the handler goes away unanswered.
    WKDecisionHandler decisionHandler(
        subjectOf(action.request),
        [this, alive, index, action, isBackNavigation, target, redirects](WKNavigationActionPolicy policy) {
            if (alive.expired()) {
                return;
            }
            const bool allowed = policy == WKNavigationActionPolicy::allow;
            decisions_[index].outcome = allowed ? DecisionOutcome::allowed : DecisionOutcome::cancelled;
            if (!allowed || !action.request.url) {
                return;  // an allowed request without a URL goes nowhere
            }
            // A main-frame commit clears subframes_, so a frame load answered after that goes
            // nowhere.
            if (target && subframes_.count(*target) == 0) {
                return;  // the frame went with its page meanwhile
            }
            auto redirect = redirects_.find(action.request.url->absoluteString());
            // A bound on chains, as a real engine has: a server that redirects in a circle ends.
            constexpr int redirectLimit = 20;
            // Each served redirect asks the policy again with the count plus one and records a new
            // Decision. For a circle A to B to A, the redirect is ignored once the count reaches
            // 20, and the URL reached at that point gets the response step.
            if (redirect != redirects_.end() && redirects < redirectLimit) {
                WKNavigationAction redirected = action;
                // The copy keeps the type and source frame; the new request keeps the cache policy
                // and timeout.
                redirected.request = URLRequest(redirect->second, action.request.cachePolicy,
                    action.request.timeoutInterval);
                redirected.isRedirect = true;
                navigate(redirected, isBackNavigation, target, redirects + 1);
                return;
            }
            respond(action, isBackNavigation, target);
        },
        [this, alive, index] {
            if (!alive.expired()) {
                decisions_[index].outcome = DecisionOutcome::dropped;
            }
        });
    host_.decidePolicyForNavigationAction(action, std::move(decisionHandler));
}

void HeadlessWebEngine::respond(const WKNavigationAction& action, bool isBackNavigation, Target target)
{
    // The second field tells the host whether the response is for the main frame.
    const WKNavigationResponse response{action.request.url, !target.has_value()};
    const std::size_t index = responseDecisions_.size();
    responseDecisions_.push_back(ResponseDecision{response, DecisionOutcome::pending});
    std::weak_ptr<bool> alive = alive_;
    WKDecisionHandler decisionHandler(
        subjectOf(action.request),
        [this, alive, index, action, isBackNavigation, target](WKNavigationActionPolicy policy) {
            if (alive.expired()) {
                return;
            }
            const bool allowed = policy == WKNavigationActionPolicy::allow;
            responseDecisions_[index].outcome = allowed ? DecisionOutcome::allowed : DecisionOutcome::cancelled;
            if (!allowed) {
                return;
            }
            if (!target) {
                commit(action, isBackNavigation);
            } else if (auto frame = subframes_.find(*target); frame != subframes_.end()) {
                frame->second.url = action.request.url;
            }
        },
        [this, alive, index] {
            if (!alive.expired()) {
                responseDecisions_[index].outcome = DecisionOutcome::dropped;
            }
        });
    host_.decidePolicyForNavigationResponse(response, std::move(decisionHandler));
}

void HeadlessWebEngine::commit(const WKNavigationAction& action, bool isBackNavigation)
{
    // A back navigation removes the entry it returns to; any other navigation pushes the page
    // being left. With back list [A] and page B, goBack gives [] and page A; loading C from B
    // gives [A, B].
    if (isBackNavigation) {
        if (!backList_.empty()) {
            backList_.pop_back();
        }
    } else if (currentURL_) {
        backList_.push_back(*currentURL_);
    }
    currentURL_ = action.request.url;
    // Any frame's pending decision then finds its target gone.
    subframes_.clear();  // the frames belonged to the page that has gone
    // Document-start scripts are recorded at commit and document-end scripts at finish.
    for (const auto& script : observedController_->userScripts()) {
        if (script.injectionTime == WKUserScriptInjectionTime::atDocumentStart) {
            injectedUserScripts_.push_back(InjectedScript{currentURL_, script});
        }
    }
    // A newer navigation supersedes this one before it finishes; only the latest reports back.
    const std::uint64_t identifier = nextNavigationIdentifier_++;
    latestCommitted_ = identifier;
    std::weak_ptr<bool> alive = alive_;
    // The block waits for earlier script outcomes, and its request is a copy because `action` does
    // not outlive this call.
    MainQueue::shared().async([this, alive, identifier, request = action.request] {
        if (!alive.expired() && deliverEarlierOutcomes()) {
            finish(identifier, request);
        }
    });
    // After this call no member is touched, since the host may destroy the engine.
    host_.didCommitNavigation(WKNavigation{identifier, action.request});  // last: it may let go of the view
}

void HeadlessWebEngine::finish(std::uint64_t identifier, const URLRequest& request)
{
    // If navigation 1 commits and navigation 2 commits before 1's block runs, 1 returns here and
    // only 2 finishes or fails.
    if (identifier != latestCommitted_) {
        return;
    }
    const WKNavigation navigation{identifier, request};
    // A failure takes the place of finishing, so no document-end scripts are recorded.
    if (loadFailure_) {
        host_.didFailNavigation(navigation, *loadFailure_);
        return;
    }
    for (const auto& script : observedController_->userScripts()) {
        if (script.injectionTime == WKUserScriptInjectionTime::atDocumentEnd) {
            injectedUserScripts_.push_back(InjectedScript{currentURL_, script});
        }
    }
    host_.didFinishNavigation(navigation);  // last: the delegate may let go of the web view
}

void HeadlessWebEngine::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion)
{
    // With room reserved for 2048 entries, the oldest 1024 are dropped when the vector is full.
    // The count then moves between 1024 and 2048, and pushes never reallocate, because erase keeps
    // the capacity.
    if (evaluatedScripts_.size() == 2 * scriptHistory) {
        evaluatedScripts_.erase(evaluatedScripts_.begin(), evaluatedScripts_.begin() + scriptHistory);
    } else if (evaluatedScripts_.empty()) {
        evaluatedScripts_.reserve(2 * scriptHistory);  // never moved again by growing
    }
    evaluatedScripts_.push_back(script);
    std::weak_ptr<bool> alive = alive_;
    // The page runs the script later, as a real engine's web process does; its outcome then travels
    // back on its own, and the page's later events wait for it (ScriptOutcomeQueue).
    MainQueue::shared().async([this, alive, call = parseCall(script), completion = std::move(completion),
                                  sink = outcomes_.sink()] {
        PageFunctionResult outcome;
        if (alive.expired()) {
            outcome = WKError{WKErrorCode::webViewInvalidated, "The WKWebView was invalidated"};
        } else if (call) {
            auto found = pageFunctions_.find(call->name);
            if (found == pageFunctions_.end()) {
                outcome = missingFunctionError(call->name, pageFunctions_);
            } else {
                // A copy: the function may redefine itself, or the page may go away, while it runs.
                PageFunction function = found->second;
                outcome = function(call->arguments);
            }
        }
        // From here on nothing of the engine is touched.
        if (!completion) {
            return;
        }
        sink.arrived([completion, outcome = std::move(outcome)] {
            // An error arrives as (nothing, error), a value as (value, nothing), and undefined as
            // both empty.
            if (const auto* error = std::get_if<WKError>(&outcome)) {
                completion(std::nullopt, *error);
            } else if (const auto* value = std::get_if<ScriptValue>(&outcome)) {
                completion(*value, std::nullopt);
            } else {
                completion(std::nullopt, std::nullopt);
            }
        });
    });
}

bool HeadlessWebEngine::simulateScriptMessage(const std::string& name, ScriptValue body)
{
    WKScriptMessage message{name, std::move(body), mainFrameInfo()};
    if (!deliverEarlierOutcomes()) {
        return false;
    }
    return host_.didReceiveScriptMessage(message);
}

bool HeadlessWebEngine::deliverEarlierOutcomes()
{
    // The weak copy is taken before delivering, because a completion may destroy the engine, and
    // alive_ could no longer be read afterwards.
    const std::weak_ptr<bool> alive = alive_;
    outcomes_.deliverArrived();
    return !alive.expired();
}

void HeadlessWebEngine::definePageFunction(const std::string& name)
{
    // Each shorthand wraps its result into a PageFunction that ignores the argument text.
    definePageFunction(name, PageFunction([](const std::string&) { return PageFunctionResult(); }));
}

void HeadlessWebEngine::definePageFunction(const std::string& name, ScriptValue result)
{
    definePageFunction(name, PageFunction([result](const std::string&) { return PageFunctionResult(result); }));
}

void HeadlessWebEngine::definePageFunction(const std::string& name, WKError error)
{
    definePageFunction(name, PageFunction([error](const std::string&) { return PageFunctionResult(error); }));
}

void HeadlessWebEngine::definePageFunction(const std::string& name, PageFunction function)
{
    // Declaring a name again replaces its function.
    pageFunctions_[name] = std::move(function);
}

void HeadlessWebEngine::removePageFunction(const std::string& name)
{
    pageFunctions_.erase(name);
}

std::size_t HeadlessWebEngine::droppedDecisionCount() const
{
    // Counts navigation-policy decisions only; dropped response decisions are not included.
    std::size_t count = 0;
    for (const auto& decision : decisions_) {
        if (decision.outcome == DecisionOutcome::dropped) {
            ++count;
        }
    }
    return count;
}

void HeadlessWebEngine::userContentControllerDidChange(WKUserContentController& controller)
{
    // Refreshed on every change notification from the observed controller.
    handlerNames_ = controller.scriptMessageHandlerNames();
}

}  // namespace platform::webkit
