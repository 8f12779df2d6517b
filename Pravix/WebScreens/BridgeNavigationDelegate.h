#pragma once

#include "Platform/WebKit/WKNavigationDelegate.h"
#include "Platform/WebKit/WKScriptMessage.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/CommittedPageTrust.h"

namespace pravix {

// The navigation delegate of the screens whose pages may ask the app for native work (the three
// web screens of the page-command dispatcher and the preference pages). It keeps its web view's
// committed-page trust, names the sender of each navigation and message, and refuses every
// document that is not for the main frame while the main frame shows one of the app's own pages:
// a frame of another site inside an app page never runs, so nothing but the page itself can send
// from there, whatever the engine can tell of frames. Screens answer the navigation policy
// themselves. Main queue only.
class BridgeNavigationDelegate : public platform::webkit::WKNavigationDelegate {
public:
    void webViewDecidePolicyForNavigationResponseDecisionHandler(
        platform::webkit::WKWebView& webView, const platform::webkit::WKNavigationResponse& navigationResponse,
        platform::webkit::WKDecisionHandler decisionHandler) override;
    void webViewDidCommitNavigation(platform::webkit::WKWebView& webView,
                                    const platform::webkit::WKNavigation& navigation) override;

protected:
    // Who started the navigation, and whether it may run a command.
    CommandSender commandSender(const platform::webkit::WKWebView& webView,
                                const platform::webkit::WKNavigationAction& navigationAction) const;
    // Who posted a message from `frame`, and whether it may be answered.
    CommandSender messageSender(const platform::webkit::WKWebView& webView,
                                const platform::webkit::WKFrameInfo& frame) const;

private:
    CommittedPageTrust pageTrust_;
};

}  // namespace pravix
