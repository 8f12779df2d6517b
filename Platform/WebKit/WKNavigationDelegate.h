#pragma once

#include "Platform/WebKit/WKDecisionHandler.h"
#include "Platform/WebKit/WKError.h"
#include "Platform/WebKit/WKNavigationAction.h"
#include "Platform/WebKit/WKNavigationResponse.h"

namespace platform::webkit {

class WKWebView;

// Receives the navigation events of a web view; held weakly by the web view. Every method has the
// behaviour of a delegate that does not implement it, so a subclass overrides only what it needs.
// All calls come on the main queue.
class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;

    // Decides whether a navigation goes ahead. `decisionHandler` must be answered exactly once,
    // during the call or later on the main queue (see WKDecisionHandler). The default allows.
    virtual void webViewDecidePolicyForNavigationActionDecisionHandler(
        WKWebView& webView, const WKNavigationAction& navigationAction, WKDecisionHandler decisionHandler)
    {
        (void)webView;
        (void)navigationAction;
        decisionHandler.allow();
    }

    // Decides whether a frame shows the document that answered. Answered like the navigation
    // action's handler; the default allows.
    virtual void webViewDecidePolicyForNavigationResponseDecisionHandler(
        WKWebView& webView, const WKNavigationResponse& navigationResponse, WKDecisionHandler decisionHandler)
    {
        (void)webView;
        (void)navigationResponse;
        decisionHandler.allow();
    }

    // The main frame has begun to show the document of an allowed navigation: from now on, until
    // the next commit, every navigation and message of the main frame comes from that document.
    // `navigation.request.url` is its URL, after redirects.
    virtual void webViewDidCommitNavigation(WKWebView& webView, const WKNavigation& navigation)
    {
        (void)webView;
        (void)navigation;
    }

    // The page of an allowed navigation has loaded (after its document-end user scripts).
    virtual void webViewDidFinishNavigation(WKWebView& webView, const WKNavigation& navigation)
    {
        (void)webView;
        (void)navigation;
    }

    // An allowed navigation could not be completed.
    virtual void webViewDidFailNavigationWithError(
        WKWebView& webView, const WKNavigation& navigation, const WKError& error)
    {
        (void)webView;
        (void)navigation;
        (void)error;
    }
};

}  // namespace platform::webkit
