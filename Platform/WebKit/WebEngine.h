#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/ScriptValue.h"
#include "Platform/WebKit/URLRequest.h"
#include "Platform/WebKit/WKDecisionHandler.h"
#include "Platform/WebKit/WKError.h"
#include "Platform/WebKit/WKNavigationAction.h"
#include "Platform/WebKit/WKNavigationResponse.h"
#include "Platform/WebKit/WKScriptMessage.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::webkit {

class WKWebView;
class WKWebViewConfiguration;

// The completion of a script evaluation: the result (empty for `undefined`) or an error, on the
// main queue, never inside the call that started the evaluation.
using JavaScriptCompletion =
    std::function<void(std::optional<ScriptValue> result, std::optional<WKError> error)>;

// What an engine may ask of the web view that owns it. The web view applies the platform's rules
// (a missing or gone delegate allows, messages go to the content controller's handlers).
class WebEngineHost {
public:
    virtual ~WebEngineHost() = default;

    virtual WKWebView& webView() = 0;
    virtual WKWebViewConfiguration& configuration() = 0;

    // Asks the navigation delegate; with no delegate the navigation is allowed.
    virtual void decidePolicyForNavigationAction(
        const WKNavigationAction& action, WKDecisionHandler decisionHandler) = 0;
    // Asks the navigation delegate whether a frame may show the document that answered; with no
    // delegate it may.
    virtual void decidePolicyForNavigationResponse(
        const WKNavigationResponse& response, WKDecisionHandler decisionHandler) = 0;
    // The main frame now shows the navigation's document.
    virtual void didCommitNavigation(const WKNavigation& navigation) = 0;
    virtual void didFinishNavigation(const WKNavigation& navigation) = 0;
    virtual void didFailNavigation(const WKNavigation& navigation, const WKError& error) = 0;
    // Hands a page's script message to the handler registered for its name; false when none took it.
    virtual bool didReceiveScriptMessage(const WKScriptMessage& message) = 0;
    // The same, with the body read only after the handler has accepted the sender.
    virtual bool didReceiveScriptMessageFrom(
        const std::string& name, const WKFrameInfo& frame, const std::function<ScriptValue()>& readBody)
    {
        return didReceiveScriptMessage(WKScriptMessage{name, readBody(), frame});
    }
};

// One web engine behind one WKWebView. The web view owns its engine and forwards every call; the
// engine reports back through its WebEngineHost, always on the main queue. An engine may read its
// host's configuration but must not report to it from its constructor, and must not let a queued
// block reach it after it is destroyed.
class WebEngine {
public:
    virtual ~WebEngine() = default;

    // Every load first asks the host's navigation policy; an allowed one becomes the current URL.
    virtual void loadRequest(const URLRequest& request) = 0;
    virtual void loadFileURL(const platform::foundation::URL& url,
        const platform::foundation::URL& readAccessURL) = 0;
    virtual std::optional<platform::foundation::URL> currentURL() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;

    // `completion` may be empty: the outcome is then dropped.
    virtual void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) = 0;

    virtual void setInspectable(bool inspectable) = 0;
    virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;
};

}  // namespace platform::webkit
