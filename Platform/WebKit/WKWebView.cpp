/*
 * Both constructors fall back to a fresh configuration, then ask the factory for an engine,
 * passing the view as its host. Public calls forward to the engine. Host callbacks coming back
 * from the engine go either to the weakly held navigation delegate or to the configuration's
 * content controller. Each callback first takes a strong reference to the view through
 * `keepAlive`.
 */
#include "Platform/WebKit/WKWebView.h"

#include "Platform/WebKit/WebEngineFactory.h"

namespace platform::webkit {

WKWebView::WKWebView(std::shared_ptr<WKWebViewConfiguration> configuration)
    : configuration_(configuration ? std::move(configuration) : std::make_shared<WKWebViewConfiguration>())
{
    // The engine is made in the body, after `configuration_` is set, because an engine may read
    // its host's configuration while it is constructed.
    engine_ = WebEngineFactory::makeEngine(*this);
}

WKWebView::WKWebView(const platform::uikit::CGRect& frame, std::shared_ptr<WKWebViewConfiguration> configuration)
    : platform::uikit::UIView(frame),
      configuration_(configuration ? std::move(configuration) : std::make_shared<WKWebViewConfiguration>())
{
    engine_ = WebEngineFactory::makeEngine(*this);
}

// The engine goes first (it is the last member), so nothing it queued can reach a half-destroyed view.
WKWebView::~WKWebView() = default;

void WKWebView::setInspectable(bool inspectable)
{
    // Kept on the view as well, so `isInspectable` answers without asking the engine.
    inspectable_ = inspectable;
    engine_->setInspectable(inspectable);
}

void WKWebView::setAllowsBackForwardNavigationGestures(bool allows)
{
    allowsBackForwardNavigationGestures_ = allows;
    engine_->setAllowsBackForwardNavigationGestures(allows);
}

void WKWebView::setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate)
{
    // Nothing is passed to the engine: the delegate is looked up again on each callback, so a
    // change applies from the next one.
    navigationDelegate_ = std::move(delegate);
}

void WKWebView::setUIDelegate(std::weak_ptr<WKUIDelegate> delegate)
{
    uiDelegate_ = std::move(delegate);
}

void WKWebView::loadRequest(const URLRequest& request)
{
    engine_->loadRequest(request);
}

void WKWebView::loadFileURL(const platform::foundation::URL& url, const platform::foundation::URL& readAccessURL)
{
    engine_->loadFileURL(url, readAccessURL);
}

std::optional<platform::foundation::URL> WKWebView::URL() const
{
    return engine_->currentURL();
}

bool WKWebView::canGoBack() const
{
    return engine_->canGoBack();
}

void WKWebView::goBack()
{
    engine_->goBack();
}

void WKWebView::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion)
{
    engine_->evaluateJavaScript(script, std::move(completion));
}

// Delegates may let go of this view from inside a callback (a screen closing on a page command);
// the view, and with it the engine that called, stay alive until the callback has returned.
std::shared_ptr<const void> WKWebView::keepAlive()
{
    // Empty when no `shared_ptr` owns the view, and then the callbacks run without that
    // protection.
    return weak_from_this().lock();
}

void WKWebView::decidePolicyForNavigationAction(const WKNavigationAction& action, WKDecisionHandler decisionHandler)
{
    // Taken before the delegate is called, so the view outlives the call even if the delegate
    // releases it.
    const auto alive = keepAlive();
    if (auto delegate = navigationDelegate_.lock()) {
        delegate->webViewDecidePolicyForNavigationActionDecisionHandler(*this, action, std::move(decisionHandler));
    } else {
        // With no delegate, or one that has gone, the navigation is allowed.
        decisionHandler.allow();
    }
}

void WKWebView::decidePolicyForNavigationResponse(const WKNavigationResponse& response,
    WKDecisionHandler decisionHandler)
{
    const auto alive = keepAlive();
    if (auto delegate = navigationDelegate_.lock()) {
        delegate->webViewDecidePolicyForNavigationResponseDecisionHandler(*this, response, std::move(decisionHandler));
    } else {
        // The same rule applies to responses: no delegate means the frame may show the document.
        decisionHandler.allow();
    }
}

void WKWebView::didCommitNavigation(const WKNavigation& navigation)
{
    const auto alive = keepAlive();
    if (auto delegate = navigationDelegate_.lock()) {
        // Commit, finish and fail reports are dropped when there is no delegate.
        delegate->webViewDidCommitNavigation(*this, navigation);
    }
}

void WKWebView::didFinishNavigation(const WKNavigation& navigation)
{
    const auto alive = keepAlive();
    if (auto delegate = navigationDelegate_.lock()) {
        delegate->webViewDidFinishNavigation(*this, navigation);
    }
}

void WKWebView::didFailNavigation(const WKNavigation& navigation, const WKError& error)
{
    const auto alive = keepAlive();
    if (auto delegate = navigationDelegate_.lock()) {
        delegate->webViewDidFailNavigationWithError(*this, navigation, error);
    }
}

bool WKWebView::didReceiveScriptMessage(const WKScriptMessage& message)
{
    const auto alive = keepAlive();
    // The controller may be shared by several views, so a handler registered through any of them
    // receives this view's messages.
    return configuration_->userContentController().didReceiveScriptMessage(message);
}

bool WKWebView::didReceiveScriptMessageFrom(
    const std::string& name, const WKFrameInfo& frame, const std::function<ScriptValue()>& readBody)
{
    const auto alive = keepAlive();
    // Reading the body is left to the controller, which calls `readBody` only after the handler
    // accepts the frame.
    return configuration_->userContentController().didReceiveScriptMessage(name, frame, readBody);
}

}  // namespace platform::webkit
