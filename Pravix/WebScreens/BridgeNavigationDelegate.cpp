/*
 * Keeps a CommittedPageTrust for its web view. Every committed navigation updates it, and the
 * response policy consults it to refuse frames inside trusted pages. Both sender helpers ask it
 * who sent a navigation or a message.
 */
#include "Pravix/WebScreens/BridgeNavigationDelegate.h"

#include "Platform/Foundation/Console.h"
#include "Platform/WebKit/WKWebView.h"

namespace pravix {

namespace webkit = platform::webkit;

void BridgeNavigationDelegate::webViewDecidePolicyForNavigationResponseDecisionHandler(
    webkit::WKWebView& /*webView*/, const webkit::WKNavigationResponse& navigationResponse,
    webkit::WKDecisionHandler decisionHandler) {
    // Main-frame documents, and frames inside untrusted pages, are allowed; only a sub-frame while
    // a trusted page is committed is cancelled.
    if (!navigationResponse.isForMainFrame && pageTrust_.committedPageIsTrusted()) {
        platform::foundation::Console::print(
            "refused a frame inside an app page: " +
            (navigationResponse.url ? navigationResponse.url->absoluteString() : std::string("(no URL)")));
        decisionHandler.cancel();
        return;
    }
    decisionHandler.allow();
}

void BridgeNavigationDelegate::webViewDidCommitNavigation(webkit::WKWebView& webView,
                                                          const webkit::WKNavigation& navigation) {
    // The navigation's own URL is preferred; the web view's current URL stands in when the request
    // has none.
    pageTrust_.pageCommitted(navigation.request.url ? navigation.request.url : webView.URL());
}

CommandSender BridgeNavigationDelegate::commandSender(const webkit::WKWebView& webView,
                                                      const webkit::WKNavigationAction& navigationAction) const {
    return pageTrust_.senderOf(navigationAction.sourceFrame, navigationAction.isRedirect, webView.URL());
}

CommandSender BridgeNavigationDelegate::messageSender(const webkit::WKWebView& webView,
                                                      const webkit::WKFrameInfo& frame) const {
    // A script message is never a redirect, so false is passed.
    return pageTrust_.senderOf(frame, false, webView.URL());
}

}  // namespace pravix
