#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/WebKit/URLRequest.h"
#include "Platform/WebKit/WKNavigationDelegate.h"
#include "Platform/WebKit/WKUIDelegate.h"
#include "Platform/WebKit/WKWebViewConfiguration.h"
#include "Platform/WebKit/WebEngine.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::webkit {

// A view that shows web pages. Everything it does is forwarded to its engine (chosen by
// WebEngineFactory when the view is made); the view itself applies the platform's rules around it:
// delegates are held weakly and a missing one allows every navigation, script messages go to the
// content controller's handlers. Main queue only.
class WKWebView : public platform::uikit::UIView, private WebEngineHost {
public:
    // A fresh configuration when none is given.
    explicit WKWebView(std::shared_ptr<WKWebViewConfiguration> configuration = nullptr);
    WKWebView(const platform::uikit::CGRect& frame, std::shared_ptr<WKWebViewConfiguration> configuration);
    ~WKWebView() override;

    WKWebViewConfiguration& configuration() override { return *configuration_; }

    // Whether the page may be inspected with the engine's developer tools. (The storyboard's
    // attribute setter of the same name stays visible beside it.)
    using platform::uikit::UIView::setInspectable;
    bool isInspectable() const { return inspectable_; }
    void setInspectable(bool inspectable);

    bool allowsBackForwardNavigationGestures() const { return allowsBackForwardNavigationGestures_; }
    void setAllowsBackForwardNavigationGestures(bool allows);

    // The scroll view the page is shown in (insets, indicators, its delegate). The engine draws and
    // scrolls the page itself, so this view is kept for its settings and is not in the subview tree.
    const std::shared_ptr<platform::uikit::UIScrollView>& scrollView() const { return scrollView_; }

    // Held weakly; a delegate that has gone counts as none.
    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate);
    std::shared_ptr<WKUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setUIDelegate(std::weak_ptr<WKUIDelegate> delegate);

    // Loads go through the navigation delegate like any navigation; only an allowed one changes
    // the current URL. The page finishes loading later, on the main queue.
    void loadRequest(const URLRequest& request);
    // Loads a file URL, letting the page read files under `readAccessURL` (a file or folder URL).
    void loadFileURL(const platform::foundation::URL& url, const platform::foundation::URL& readAccessURL);

    // The URL of the page shown (or being loaded) now; empty before the first allowed load.
    std::optional<platform::foundation::URL> URL() const;
    bool canGoBack() const;
    void goBack();

    // Evaluates `script` in the current page. The completion, when given, receives the result or the
    // error later on the main queue; without one the outcome is dropped.
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion = {});

    // The engine behind this view, for the host that draws it and for tests that drive it.
    WebEngine& engine() { return *engine_; }
    const WebEngine& engine() const { return *engine_; }

private:
    // WebEngineHost
    WKWebView& webView() override { return *this; }
    void decidePolicyForNavigationAction(
        const WKNavigationAction& action, WKDecisionHandler decisionHandler) override;
    void decidePolicyForNavigationResponse(
        const WKNavigationResponse& response, WKDecisionHandler decisionHandler) override;
    void didCommitNavigation(const WKNavigation& navigation) override;
    void didFinishNavigation(const WKNavigation& navigation) override;
    void didFailNavigation(const WKNavigation& navigation, const WKError& error) override;
    bool didReceiveScriptMessage(const WKScriptMessage& message) override;
    bool didReceiveScriptMessageFrom(const std::string& name, const WKFrameInfo& frame,
        const std::function<ScriptValue()>& readBody) override;
    std::shared_ptr<const void> keepAlive();

    std::shared_ptr<WKWebViewConfiguration> configuration_;
    std::shared_ptr<platform::uikit::UIScrollView> scrollView_ = std::make_shared<platform::uikit::UIScrollView>();
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WKUIDelegate> uiDelegate_;
    bool inspectable_ = false;
    bool allowsBackForwardNavigationGestures_ = false;
    std::unique_ptr<WebEngine> engine_;  // last: made after, destroyed before the state above
};

}  // namespace platform::webkit
