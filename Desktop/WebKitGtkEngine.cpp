#include "Desktop/WebKitGtkEngine.h"

#include "Desktop/GtkCompat.h"
#include "Desktop/PageBridgeScripts.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/WebKit/WKWebView.h"
#include "Platform/WebKit/WKWebViewConfiguration.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <iostream>

namespace pravix::desktop {

namespace webkit = platform::webkit;
using platform::dispatch::MainQueue;
using platform::foundation::URL;

namespace {

WebKitGtkEngine::LoadObserver& loadObserver()
{
    static WebKitGtkEngine::LoadObserver observer;
    return observer;
}

std::optional<URL> urlOf(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return URL::fromString(text);
}

webkit::WKNavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return webkit::WKNavigationType::linkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return webkit::WKNavigationType::formSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return webkit::WKNavigationType::backForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return webkit::WKNavigationType::reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return webkit::WKNavigationType::formResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return webkit::WKNavigationType::other;
}

// WebKit puts "<source uri>:<line>:<column>: " before an exception's own message; the app shows
// the message alone, as the platform reports it.
std::string exceptionMessage(const std::string& text)
{
    std::size_t searchFrom = 0;
    while (true) {
        const std::size_t separator = text.find(": ", searchFrom);
        if (separator == std::string::npos) {
            return text;
        }
        // Walk back over ":<digits>:<digits>" just before the separator.
        std::size_t i = separator;
        int numbers = 0;
        while (numbers < 2) {
            std::size_t digits = i;
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])) != 0) {
                --digits;
            }
            if (digits == i || digits == 0 || text[digits - 1] != ':') {
                break;
            }
            i = digits - 1;
            ++numbers;
        }
        if (numbers == 2) {
            return text.substr(separator + 2);
        }
        searchFrom = separator + 2;
    }
}

// Runs a WebKit signal's work so that no exception escapes into GLib.
template <typename Work>
void guarded(const char* what, Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        std::cerr << "pravix: " << what << " failed: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "pravix: " << what << " failed\n";
    }
}

// A page value as the platform hands it over. Strings, numbers, booleans and null, which is what
// pages send, are read straight from the engine; arrays and objects go through JSON, which keeps
// their key order and JavaScript's own rules for them (toJSON, dropped functions). A number that
// JSON cannot hold (NaN, the infinities) is null, as it is inside an array; -0 is 0.
std::optional<webkit::ScriptValue> scriptValueOf(JSCValue* value)
{
    if (value == nullptr || jsc_value_is_undefined(value) || jsc_value_is_function(value)) {
        return std::nullopt;
    }
    if (jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);  // keeps NUL characters, unlike to_string
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        webkit::ScriptValue text(std::string(data != nullptr ? data : "", size));
        g_bytes_unref(bytes);
        return text;
    }
    if (jsc_value_is_number(value)) {
        const double number = jsc_value_to_double(value);
        if (!std::isfinite(number)) {
            return webkit::ScriptValue();
        }
        return webkit::ScriptValue(number == 0 ? 0.0 : number);
    }
    if (jsc_value_is_boolean(value)) {
        return webkit::ScriptValue(jsc_value_to_boolean(value) != FALSE);
    }
    if (jsc_value_is_null(value)) {
        return webkit::ScriptValue();
    }
    std::optional<std::string> json = gtkcompat::jsonOfValue(value);
    return json ? webkit::ScriptValue::fromJSON(*json) : std::nullopt;
}

struct PendingEvaluation {
    webkit::JavaScriptCompletion completion;
    webkit::ScriptOutcomeQueue::Sink outcomes;
};

// A handler that lets WebKit go on with an allowed navigation and stops it otherwise, also when the
// handler is dropped unanswered.
webkit::WKDecisionHandler usedWhenAllowed(const std::string& subject, const std::shared_ptr<WebKitPolicyDecision>& kept)
{
    return webkit::WKDecisionHandler(
        subject,
        [kept](webkit::WKNavigationActionPolicy policy) {
            if (policy == webkit::WKNavigationActionPolicy::allow) {
                webkit_policy_decision_use(kept.get());
            } else {
                webkit_policy_decision_ignore(kept.get());
            }
        },
        [kept] { webkit_policy_decision_ignore(kept.get()); });
}

struct MessageHandlerData {
    WebKitGtkEngine* engine;
    std::string name;
};

// A navigation WebKit asked about, kept until the page has said whether it holds frames.
struct PendingNavigation {
    webkit::WKNavigationAction action;
    webkit::WKDecisionHandler handler;
};

struct FrameQuery {
    WebKitGtkEngine* engine;
    std::weak_ptr<bool> alive;
    std::uint64_t ticket;
    std::shared_ptr<PendingNavigation> navigation;
};

bool isAboutURL(const std::optional<URL>& url)
{
    return url && url->absoluteString().rfind("about:", 0) == 0;
}

}  // namespace

// The C callbacks WebKit calls; each forwards to the engine and touches nothing of it afterwards,
// because the app may let go of the web view (and so of the engine) from inside the callback.
struct WebKitGtkEngine::Signals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
        gpointer self)
    {
        auto* engine = static_cast<WebKitGtkEngine*>(self);
        if (!engine->deliverEarlierOutcomes()) {
            webkit_policy_decision_ignore(decision);  // the page's view is going
            return TRUE;
        }
        // One shared reference to the WebKit decision: whichever of answer and drop comes first
        // settles it, and the last copy of the handler releases it.
        std::shared_ptr<WebKitPolicyDecision> kept(
            WEBKIT_POLICY_DECISION(g_object_ref(decision)), [](WebKitPolicyDecision* held) { g_object_unref(held); });
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            webkit::WKNavigationResponse response;
            response.url = urlOf(webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(responseDecision)));
            if (!response.url) {
                response.url = urlOf(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(responseDecision)));
            }
            response.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(responseDecision) != FALSE;
            const std::string subject = response.url ? response.url->absoluteString() : std::string("a response");
            webkit::WKDecisionHandler handler(
                subject,
                [kept](webkit::WKNavigationActionPolicy policy) {
                    auto* held = WEBKIT_RESPONSE_POLICY_DECISION(kept.get());
                    // Allowed: shown when WebKit can show it; nothing is ever downloaded.
                    if (policy == webkit::WKNavigationActionPolicy::allow
                        && webkit_response_policy_decision_is_mime_type_supported(held) != FALSE) {
                        webkit_policy_decision_use(kept.get());
                    } else {
                        webkit_policy_decision_ignore(kept.get());
                    }
                },
                [kept] { webkit_policy_decision_ignore(kept.get()); });
            guarded("response policy", [&] { engine->decideResponse(response, std::move(handler)); });
            return TRUE;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
            && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        WebKitNavigationAction* navigation =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        webkit::WKNavigationAction action;
        action.request = webkit::URLRequest(urlOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation))));
        action.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
        action.sourceFrame = engine->mainFrameInfo();
        action.isRedirect = webkit_navigation_action_is_redirect(navigation) != FALSE;
        if (action.request.url && action.request.url->absoluteString() == "about:srcdoc") {
            // Only ever a frame's own document, written by its page: asked about as any frame's.
            webkit::WKNavigationResponse response;
            response.url = action.request.url;
            response.isForMainFrame = false;
            webkit::WKDecisionHandler handler = usedWhenAllowed("about:srcdoc", kept);
            guarded("response policy", [&] { engine->decideResponse(response, std::move(handler)); });
            return TRUE;
        }
        const std::string subject = action.request.url ? action.request.url->absoluteString()
                                                       : std::string("a request without a URL");
        webkit::WKDecisionHandler handler = usedWhenAllowed(subject, kept);
        guarded("navigation policy", [&] { engine->decidePolicy(action, std::move(handler)); });
        return TRUE;
    }

    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        auto* engine = static_cast<WebKitGtkEngine*>(self);
        if (!engine->deliverEarlierOutcomes()) {
            return;
        }
        if (event == WEBKIT_LOAD_STARTED) {
            engine->loadStarted();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            guarded("page commit", [engine] { engine->loadCommitted(); });
        } else if (event == WEBKIT_LOAD_FINISHED) {
            guarded("page load", [engine] { engine->loadFinished(); });
        }
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self)
    {
        auto* engine = static_cast<WebKitGtkEngine*>(self);
        if (!engine->deliverEarlierOutcomes()) {
            return TRUE;
        }
        // Replaced by a newer navigation, or stopped by the policy: not a failure of the page.
        const bool ignorable = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
            || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        const std::string message = error != nullptr ? error->message : "The page could not be loaded";
        guarded("page load failure", [&] {
            engine->loadFailed(uri != nullptr ? uri : "", ignorable, message);
        });
        return TRUE;  // no WebKit error page: the platform leaves the view as it was
    }

    static void scriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data)
    {
        const auto* handler = static_cast<const MessageHandlerData*>(data);
        WebKitGtkEngine* engine = handler->engine;
        std::string name = handler->name;
        if (!engine->deliverEarlierOutcomes()) {
            return;
        }
        // The sender only: the body is read once the host has accepted it.
        const webkit::WKFrameInfo sender = pagebridge::senderOf(value);
        guarded("script message", [&] { engine->scriptMessage(name, sender, value); });
    }

    // The page has answered: whatever it said of frames before the navigation has arrived.
    static void pageAnswered(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<FrameQuery> query(static_cast<FrameQuery*>(data));
        gtkcompat::finishPageRoundTrip(WEBKIT_WEB_VIEW(source), result);
        if (query->alive.expired()) {
            return;
        }
        query->navigation->action.sourceFrame.isMainFrame = !query->engine->pageHoldsFrames_;
        query->engine->deliveries_.markReady(query->ticket);  // last: the host may let go of the web view
    }

    static void framesSeen(WebKitUserContentManager*, JSCValue*, gpointer self)
    {
        static_cast<WebKitGtkEngine*>(self)->pageHoldsFrames_ = true;
    }

    static void freeMessageHandler(gpointer data, GClosure*)
    {
        delete static_cast<MessageHandlerData*>(data);
    }

    static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer)
    {
        return TRUE;  // handled: alerts close at once, confirms answer no, prompts answer nothing
    }

    static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self)
    {
        auto* engine = static_cast<WebKitGtkEngine*>(self);
        const char* how = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                 : "was ended";
        guarded("web process end", [&] { engine->webProcessEnded(how); });
    }

    static void evaluated(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<PendingEvaluation> pending(static_cast<PendingEvaluation*>(data));
        GError* error = nullptr;
        JSCValue* value = gtkcompat::evaluateJavaScriptFinish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<webkit::ScriptValue> outcome;
        std::optional<webkit::WKError> failure;
        if (error != nullptr) {
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                failure = webkit::WKError{webkit::WKErrorCode::webViewInvalidated, "The WKWebView was invalidated"};
            } else if (gtkcompat::isScriptExceptionError(error)) {
                failure = webkit::WKError::javaScriptException(exceptionMessage(error->message));
            } else {
                failure = webkit::WKError{webkit::WKErrorCode::javaScriptResultTypeIsUnsupported,
                    "JavaScript execution returned a result of an unsupported type"};
            }
            g_error_free(error);
        } else if (value != nullptr) {
            if (!jsc_value_is_undefined(value)) {
                outcome = scriptValueOf(value);
                if (!outcome) {
                    failure = webkit::WKError{webkit::WKErrorCode::javaScriptResultTypeIsUnsupported,
                        "JavaScript execution returned a result of an unsupported type"};
                }
            }
            g_object_unref(value);
        }
        guarded("script evaluation", [&] {
            pending->outcomes.arrived([completion = std::move(pending->completion), outcome = std::move(outcome),
                                          failure = std::move(failure)] { completion(outcome, failure); });
        });
    }
};

WebKitGtkEngine::WebKitGtkEngine(webkit::WebEngineHost& host, WebKitNetworkSession* session)
    : host_(host)
{
    controller_ = &host_.configuration().userContentController();
    manager_ = webkit_user_content_manager_new();
    view_ = gtkcompat::newWebView(session, manager_);
    cancellable_ = g_cancellable_new();

    g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(Signals::scriptDialog), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Signals::webProcessTerminated), this);

    framesSeenSignal_ = g_signal_connect(manager_, gtkcompat::scriptMessageSignal(pagebridge::framesSeenHandler()).c_str(),
        G_CALLBACK(Signals::framesSeen), this);
    gtkcompat::registerScriptMessageHandler(manager_, pagebridge::framesSeenHandler(), pagebridge::worldName());
    controller_->addObserver(this);
    mirrorUserContent();
}

WebKitGtkEngine::~WebKitGtkEngine()
{
    alive_.reset();
    controller_->removeObserver(this);
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);

    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handler_disconnect(manager_, framesSeenSignal_);
    gtkcompat::unregisterScriptMessageHandler(manager_, pagebridge::framesSeenHandler(), pagebridge::worldName());
    for (const auto& [name, signal] : handlerSignals_) {
        g_signal_handler_disconnect(manager_, signal);
        gtkcompat::unregisterScriptMessageHandler(manager_, name, pagebridge::worldName());
    }
    if (gtk_widget_get_parent(GTK_WIDGET(view_)) != nullptr) {
        gtk_widget_unparent(GTK_WIDGET(view_));
    }
    g_object_unref(view_);
    g_object_unref(manager_);
}

webkit::WebEngineFactory::MakeEngine WebKitGtkEngine::factory(WebKitNetworkSession* session)
{
    std::shared_ptr<WebKitNetworkSession> held(
        WEBKIT_NETWORK_SESSION(g_object_ref(session)), [](WebKitNetworkSession* s) { g_object_unref(s); });
    return [held](webkit::WebEngineHost& host) -> std::unique_ptr<webkit::WebEngine> {
        return std::make_unique<WebKitGtkEngine>(host, held.get());
    };
}

WebKitGtkEngine* WebKitGtkEngine::of(webkit::WKWebView& webView)
{
    return dynamic_cast<WebKitGtkEngine*>(&webView.engine());
}

void WebKitGtkEngine::setLoadObserver(LoadObserver observer)
{
    loadObserver() = std::move(observer);
}

GtkWidget* WebKitGtkEngine::widget() const
{
    return GTK_WIDGET(view_);
}

// While the app's call into WebKit runs: the engine may go during it (a signal's delegate lets go
// of the view), so the count is left alone then.
struct WebKitGtkEngine::AppCall {
    explicit AppCall(WebKitGtkEngine& engine) : alive(engine.alive_), depth(engine.appCallDepth_) { ++depth; }
    ~AppCall()
    {
        if (!alive.expired()) {
            --depth;
        }
    }
    AppCall(const AppCall&) = delete;
    AppCall& operator=(const AppCall&) = delete;
    std::weak_ptr<bool> alive;
    int& depth;
};

// --- Loads and history ---

void WebKitGtkEngine::loadRequest(const webkit::URLRequest& request)
{
    if (!request.url) {
        // WebKit cannot be asked to go nowhere; the policy is still asked, as for any load, and
        // an allowed answer leads nowhere.
        host_.decidePolicyForNavigationAction(
            webkit::WKNavigationAction{request, webkit::WKNavigationType::other, mainFrameInfo()},
            webkit::WKDecisionHandler("a request without a URL", [](webkit::WKNavigationActionPolicy) {}));
        return;
    }
    const AppCall call(*this);
    applyPreferences();
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.url->absoluteString().c_str());
    webkit_web_view_load_request(view_, uriRequest);
    g_object_unref(uriRequest);
}

void WebKitGtkEngine::loadFileURL(const URL& url, const URL& readAccessURL)
{
    if (!url.isFileURL() || !readAccessURL.isFileURL()) {
        platform::foundation::Console::print("WKWebView: loadFileURL needs file URLs, got " + url.absoluteString()
            + " and " + readAccessURL.absoluteString());
        return;
    }
    // WebKitGTK has no per-folder read grant: a file page reads local files as the
    // allowFileAccessFromFileURLs preference allows.
    const AppCall call(*this);
    applyPreferences();
    webkit_web_view_load_uri(view_, url.absoluteString().c_str());
}

std::optional<URL> WebKitGtkEngine::currentURL() const
{
    return urlOf(webkit_web_view_get_uri(view_));
}

bool WebKitGtkEngine::canGoBack() const
{
    return webkit_web_view_can_go_back(view_) != FALSE;
}

void WebKitGtkEngine::goBack()
{
    if (!canGoBack()) {
        return;
    }
    const AppCall call(*this);
    applyPreferences();
    webkit_web_view_go_back(view_);
}

// --- Scripts ---

void WebKitGtkEngine::evaluateJavaScript(const std::string& script, webkit::JavaScriptCompletion completion)
{
    const AppCall call(*this);
    if (!completion) {
        // Nobody waits for the outcome: without a callback the engine sends no result back.
        gtkcompat::evaluateJavaScript(view_, script, nullptr, nullptr, nullptr);
        return;
    }
    auto* pending = new PendingEvaluation{std::move(completion), outcomes_.sink()};
    gtkcompat::evaluateJavaScript(view_, script, cancellable_, Signals::evaluated, pending);
}

void WebKitGtkEngine::setInspectable(bool inspectable)
{
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), inspectable ? TRUE : FALSE);
}

void WebKitGtkEngine::setAllowsBackForwardNavigationGestures(bool allows)
{
    webkit_settings_set_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_),
        allows ? TRUE : FALSE);
}

void WebKitGtkEngine::userContentControllerDidChange(webkit::WKUserContentController&)
{
    mirrorUserContent();
}

void WebKitGtkEngine::mirrorUserContent()
{
    const std::vector<std::string> names = controller_->scriptMessageHandlerNames();
    for (auto it = handlerSignals_.begin(); it != handlerSignals_.end();) {
        if (std::find(names.begin(), names.end(), it->first) == names.end()) {
            g_signal_handler_disconnect(manager_, it->second);
            gtkcompat::unregisterScriptMessageHandler(manager_, it->first, pagebridge::worldName());
            it = handlerSignals_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& name : names) {
        if (handlerSignals_.count(name) != 0) {
            continue;
        }
        // Connected before the name is registered, so no early message can be missed.
        const gulong signal = g_signal_connect_data(manager_, gtkcompat::scriptMessageSignal(name).c_str(),
            G_CALLBACK(Signals::scriptMessage), new MessageHandlerData{this, name}, Signals::freeMessageHandler,
            static_cast<GConnectFlags>(0));
        if (!gtkcompat::registerScriptMessageHandler(manager_, name, pagebridge::worldName())) {
            g_signal_handler_disconnect(manager_, signal);
            std::cerr << "pravix: WebKit refused the script message handler \"" << name << "\"\n";
            continue;
        }
        handlerSignals_[name] = signal;
    }

    if (controller_->userScripts() != mirroredScripts_ || !bridgeScriptsAdded_) {
        mirroredScripts_ = controller_->userScripts();
        bridgeScriptsAdded_ = true;
        webkit_user_content_manager_remove_all_scripts(manager_);
        // The message scripts first, so that the app's own scripts can post from document start.
        const auto add = [this](const std::string& source, bool topFrameOnly, bool atDocumentStart, const char* world) {
            WebKitUserScript* userScript = gtkcompat::newUserScript(source, topFrameOnly, atDocumentStart, world);
            webkit_user_content_manager_add_script(manager_, userScript);
            webkit_user_script_unref(userScript);
        };
        add(pagebridge::appWorldScript(), true, true, pagebridge::worldName());
        add(pagebridge::pageWorldScript(), true, true, nullptr);
        for (const auto& script : mirroredScripts_) {
            add(script.source, script.forMainFrameOnly,
                script.injectionTime == webkit::WKUserScriptInjectionTime::atDocumentStart, nullptr);
        }
    }
}

void WebKitGtkEngine::applyPreferences()
{
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    for (const auto& [key, value] : host_.configuration().preferences().values()) {
        const gboolean on = value ? TRUE : FALSE;
        if (key == "allowFileAccessFromFileURLs") {
            webkit_settings_set_allow_file_access_from_file_urls(settings, on);
        } else if (key == "allowUniversalAccessFromFileURLs") {
            webkit_settings_set_allow_universal_access_from_file_urls(settings, on);
        } else if (key == "javaScriptEnabled") {
            webkit_settings_set_enable_javascript(settings, on);
        } else if (key == "javaScriptCanOpenWindowsAutomatically") {
            webkit_settings_set_javascript_can_open_windows_automatically(settings, on);
        } else if (key == "developerExtrasEnabled") {
            webkit_settings_set_enable_developer_extras(settings, on);
        } else if (std::find(reportedUnknownPreferences_.begin(), reportedUnknownPreferences_.end(), key)
            == reportedUnknownPreferences_.end()) {
            reportedUnknownPreferences_.push_back(key);
            std::cerr << "pravix: the web engine has no preference \"" << key << "\"; it is ignored\n";
        }
    }
}

webkit::WKFrameInfo WebKitGtkEngine::mainFrameInfo() const
{
    // The committed document, not the one a navigation is still fetching: until the next commit,
    // the old document is the one that runs and sends.
    return webkit::WKFrameInfo{true, webkit::URLRequest(committedURL_)};
}

// --- Signal work ---

bool WebKitGtkEngine::deliverEarlierOutcomes()
{
    // WebKit hands the UI process a page's messages in the order the page sent them, and a
    // script's result is answered when the script has run: whatever the page does afterwards
    // arrives after it. Results wait on the main queue, though, while the page's events are taken
    // at once; so every result that has arrived goes to its completion before the next event.
    // Inside a call of the app into this engine nothing is delivered: a completion never runs
    // inside the app's own call.
    if (appCallDepth_ > 0) {
        return true;
    }
    const std::weak_ptr<bool> alive = alive_;
    outcomes_.deliverArrived();
    return !alive.expired();
}

void WebKitGtkEngine::decidePolicy(const webkit::WKNavigationAction& action, webkit::WKDecisionHandler handler)
{
    auto navigation = std::make_shared<PendingNavigation>(PendingNavigation{action, std::move(handler)});
    auto deliver = [this, navigation] {
        guarded("navigation policy",
            [&] { host_.decidePolicyForNavigationAction(navigation->action, std::move(navigation->handler)); });
    };
    if (isAboutURL(action.request.url)) {
        // WebKit may hold the page until this is answered (a frame's first, empty document), so the
        // page cannot be asked first; nothing ever runs a command for an about: URL.
        deliver();
        return;
    }
    const std::uint64_t ticket = deliveries_.add(std::move(deliver), false);
    gtkcompat::askPageRoundTrip(view_, cancellable_, Signals::pageAnswered, new FrameQuery{this, alive_, ticket, navigation});
}

void WebKitGtkEngine::decideResponse(const webkit::WKNavigationResponse& response, webkit::WKDecisionHandler handler)
{
    host_.decidePolicyForNavigationResponse(response, std::move(handler));
}

void WebKitGtkEngine::loadCommitted()
{
    committedURL_ = currentURL();
    pageHoldsFrames_ = false;
    const std::uint64_t identifier = loading_ ? loading_->identifier : nextNavigation_++;
    host_.didCommitNavigation(webkit::WKNavigation{identifier, webkit::URLRequest(committedURL_)});  // last
}

void WebKitGtkEngine::loadStarted()
{
    loading_ = webkit::WKNavigation{nextNavigation_++, webkit::URLRequest(currentURL())};
    loadFailed_ = false;
}

void WebKitGtkEngine::loadFinished()
{
    if (!loading_ || loadFailed_) {
        loading_.reset();
        return;
    }
    webkit::WKNavigation navigation = *loading_;
    navigation.request = webkit::URLRequest(currentURL());
    loading_.reset();
    ++finishedLoads_;
    if (const auto& observer = loadObserver()) {
        observer(*this);
    }
    host_.didFinishNavigation(navigation);  // last: the delegate may let go of the web view
}

void WebKitGtkEngine::loadFailed(const std::string& uri, bool ignorable, const std::string& message)
{
    loadFailed_ = true;
    if (ignorable) {
        return;
    }
    webkit::WKNavigation navigation =
        loading_.value_or(webkit::WKNavigation{nextNavigation_++, webkit::URLRequest(urlOf(uri.c_str()))});
    host_.didFailNavigation(navigation, webkit::WKError{webkit::WKErrorCode::navigationFailed, message});
}

void WebKitGtkEngine::webProcessEnded(const std::string& how)
{
    // The view shows nothing from now on, and a screen that shows a page has no other way back to
    // it (the first-run pages have no close control): the page is loaded again, as at its first
    // load, in a new web process. Whatever that page had going is gone with the old process.
    const std::optional<URL> page = currentURL();
    platform::foundation::Console::print("the web process of " + (page ? page->absoluteString() : "a blank page")
        + " " + how + (page ? "; loading the page again" : ""));
    loading_.reset();
    if (!page) {
        return;
    }
    // Not from inside WebKit's own notice of the end.
    MainQueue::shared().async([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) {
            return;
        }
        applyPreferences();
        webkit_web_view_reload(view_);
    });
}

void WebKitGtkEngine::scriptMessage(const std::string& name, const webkit::WKFrameInfo& posted, JSCValue* relayed)
{
    webkit::WKFrameInfo sender = posted;
    sender.isMainFrame = sender.isMainFrame && !pageHoldsFrames_;
    std::shared_ptr<JSCValue> held(JSC_VALUE(g_object_ref(relayed)), [](JSCValue* value) { g_object_unref(value); });
    deliveries_.add(
        [this, name, sender, held] {
            guarded("script message", [&] {
                host_.didReceiveScriptMessageFrom(name, sender, [&held] { return pagebridge::bodyOf(held.get()); });
            });
        },
        true);
}

}  // namespace pravix::desktop
