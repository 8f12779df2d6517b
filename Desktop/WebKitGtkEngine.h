#pragma once

#include "Desktop/OrderedDeliveries.h"
#include "Platform/WebKit/ScriptOutcomeQueue.h"
#include "Platform/WebKit/WKUserContentController.h"
#include "Platform/WebKit/WebEngine.h"
#include "Platform/WebKit/WebEngineFactory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Opaque here so that users of the engine need not see WebKitGTK; Desktop/GtkCompat.h has them.
typedef struct _GtkWidget GtkWidget;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _JSCValue JSCValue;

namespace platform::webkit {
class WKWebView;
}

namespace pravix::desktop {

// A web view's engine backed by a real WebKitWebView (WebKitGTK 6.0).
//
// The web view's rules map onto WebKit's signals:
//  - every navigation WebKit asks about ("decide-policy", also back/forward and loads started by
//    the app) goes to the host's navigation policy with a WKDecisionHandler; the WebKit decision
//    is kept until that handler is answered (allow -> use, cancel -> ignore) and is ignored when
//    the handler is dropped unanswered, so it is answered exactly once; a server's redirect is
//    asked about again, marked as one;
//  - every frame's document (the main frame's and each iframe's) goes to the host's response
//    policy, marked with whether it is the main frame's, before any of it runs; allowed, it is
//    shown when WebKit can show it (nothing is downloaded), cancelled, the frame stays empty;
//    A srcdoc frame's document (which WebKit asks about only as a navigation) goes to the response
//    policy too, as a frame's;
//  - a page's `window.webkit.messageHandlers.<name>.postMessage(body)` reaches the handler
//    registered under <name>, with the body converted through JSON; only the top frame has
//    `window.webkit.messageHandlers` (Desktop/PageBridgeScripts.h says how);
//  - the sender: WebKitGTK names no frame for a navigation or a message. A message names the
//    document that posted it (not the one committed when it is read: a page being left may still
//    post), and comes from the main frame only while that page holds no frame and never has;
//    otherwise it is reported as a frame's. A navigation is reported as the main frame's, with its
//    committed document, only when the page holds no frame and never has, as far as the page had
//    said when it answered a question asked after WebKit asked about the navigation; the host
//    hears of it once that answer is in, and of the messages that followed it after it. The host is asked about a message's sender before its body is
//    read. Loads of about: documents (a frame's first, empty document, which WebKit may wait for
//    without answering the page) are told at once;
//  - evaluateJavaScript reports the page's exception text without WebKit's "uri:line:column: "
//    prefix, e.g. "ReferenceError: Can't find variable: loadPage"; completions run on the main
//    queue, never inside the call;
//  - a load that fails reports didFail (and never didFinish); one that a newer navigation
//    replaced, or that the policy stopped, reports nothing, as the headless engine does;
//  - a page whose web process ends (a crash, WebKit's own watchdog) is loaded again by itself,
//    with one console line;
//  - page alerts, confirms, prompts and new windows are answered silently (the app's UI delegate
//    implements none of them).
// The engine mirrors its configuration's content controller (handler names, user scripts) into a
// WebKitUserContentManager of its own, and applies the preferences when a load starts.
// Main thread only.
class WebKitGtkEngine final : public platform::webkit::WebEngine, private platform::webkit::WKUserContentObserver {
public:
    // Told after any engine's page has finished loading; the desktop host's screenshot waits on it.
    using LoadObserver = std::function<void(WebKitGtkEngine& engine)>;

    // `session` holds cookies and storage of the page; the engine keeps its own reference.
    WebKitGtkEngine(platform::webkit::WebEngineHost& host, WebKitNetworkSession* session);
    ~WebKitGtkEngine() override;
    WebKitGtkEngine(const WebKitGtkEngine&) = delete;
    WebKitGtkEngine& operator=(const WebKitGtkEngine&) = delete;

    // What WebEngineFactory::setDefault takes: every web view made afterwards gets this engine.
    static platform::webkit::WebEngineFactory::MakeEngine factory(WebKitNetworkSession* session);
    // The engine of `webView`, or null when it runs another engine.
    static WebKitGtkEngine* of(platform::webkit::WKWebView& webView);
    static void setLoadObserver(LoadObserver observer);

    WebKitWebView* webKitView() const { return view_; }
    GtkWidget* widget() const;
    std::size_t finishedLoadCount() const { return finishedLoads_; }

    // WebEngine
    void loadRequest(const platform::webkit::URLRequest& request) override;
    void loadFileURL(const platform::foundation::URL& url, const platform::foundation::URL& readAccessURL) override;
    std::optional<platform::foundation::URL> currentURL() const override;
    bool canGoBack() const override;
    void goBack() override;
    void evaluateJavaScript(const std::string& script, platform::webkit::JavaScriptCompletion completion) override;
    void setInspectable(bool inspectable) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override;

private:
    struct Signals;
    struct AppCall;

    void userContentControllerDidChange(platform::webkit::WKUserContentController& controller) override;
    void mirrorUserContent();
    void applyPreferences();
    platform::webkit::WKFrameInfo mainFrameInfo() const;

    void decidePolicy(const platform::webkit::WKNavigationAction& action, platform::webkit::WKDecisionHandler handler);
    void decideResponse(const platform::webkit::WKNavigationResponse& response,
        platform::webkit::WKDecisionHandler handler);
    void loadStarted();
    void loadCommitted();
    void loadFinished();
    void loadFailed(const std::string& uri, bool ignorable, const std::string& message);
    void scriptMessage(const std::string& name, const platform::webkit::WKFrameInfo& posted, JSCValue* relayed);
    // Before an event of the page reaches the host: the results of scripts it ran earlier go to
    // their completions first. False when a completion let go of this engine.
    bool deliverEarlierOutcomes();
    // `how` the web process went ("crashed", ...).
    void webProcessEnded(const std::string& how);

    platform::webkit::WebEngineHost& host_;
    platform::webkit::WKUserContentController* controller_ = nullptr;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::webkit::ScriptOutcomeQueue outcomes_;
    int appCallDepth_ = 0;  // calls of the app into WebKit that are running now

    std::map<std::string, unsigned long> handlerSignals_;  // name -> signal handler id
    std::vector<platform::webkit::WKUserScript> mirroredScripts_;
    bool bridgeScriptsAdded_ = false;
    unsigned long framesSeenSignal_ = 0;
    bool pageHoldsFrames_ = false;  // the committed page holds, or has held, a frame
    std::vector<std::string> reportedUnknownPreferences_;

    std::uint64_t nextNavigation_ = 1;
    std::optional<platform::foundation::URL> committedURL_;  // the main frame's document
    std::optional<platform::webkit::WKNavigation> loading_;
    bool loadFailed_ = false;
    std::size_t finishedLoads_ = 0;
    OrderedDeliveries deliveries_;
};

}  // namespace pravix::desktop
