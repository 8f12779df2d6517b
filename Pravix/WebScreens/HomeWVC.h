#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/WebKit/WKScriptMessageHandler.h"
#include "Pravix/WebScreens/BridgeNavigationDelegate.h"
#include "Pravix/WebScreens/SharedFeaturesVC.h"

namespace pravix {

// The main web screen: the root of most variants and the home tab of the two tab-bar variants.
// Loads the variant's home page with the common page query, hands every navigation of its page to
// the page-command dispatcher, answers the page's "encryptPayload" messages and reloads the home
// page when its tab is tapped again while another page shows. Main queue only.
class HomeWVC : public SharedFeaturesVC,
                public BridgeNavigationDelegate,
                public platform::webkit::WKScriptMessageHandler,
                public platform::uikit::UITabBarControllerDelegate {
public:
    // Made by setupActivityIndicator while the view loads; nothing starts it.
    std::shared_ptr<platform::uikit::UIActivityIndicatorView> activityIndicator;

    void viewDidLoad() override;

    // Prepares the web view (file access, delegate, the "encryptPayload" handler, inspectable),
    // then loads the home page.
    void configureWebView();
    // Loads the variant's home page resource with "?" and the common page query.
    void loadHomePage();
    // The onboarding page in a PreferencesViewController over full screen, without animation.
    void presentOnboarding();
    void setupActivityIndicator();
    // Encrypts the text with the key resource of that name (type "pem") and queues the reply to
    // the page through "handleEncryptedPayload"; a screen or web view gone by then gets nothing.
    void encryptForPage(const std::string& text, const std::string& keyName);

    void webViewDecidePolicyForNavigationActionDecisionHandler(
        platform::webkit::WKWebView& webView, const platform::webkit::WKNavigationAction& navigationAction,
        platform::webkit::WKDecisionHandler decisionHandler) override;
    bool tabBarControllerShouldSelectViewController(
        platform::uikit::UITabBarController& tabBarController,
        const std::shared_ptr<platform::uikit::UIViewController>& viewController) override;
    void userContentControllerDidReceiveScriptMessage(platform::webkit::WKUserContentController& userContentController,
                                                      const platform::webkit::WKScriptMessage& message) override;
    // Refuses "encryptPayload" from a sender that may not command before its body is read.
    bool userContentControllerShouldReceiveScriptMessage(platform::webkit::WKUserContentController& userContentController,
                                                         const std::string& name,
                                                         const platform::webkit::WKFrameInfo& frame) override;

    // The variant's home page resource name: "home", "image-enhance-home" or "anime-pixmo-prompt".
    static std::string homePageName();

    static constexpr const char* encryptPayloadMessage = "encryptPayload";

private:
    // An interstitial and a rewarded ad for this screen, neither shown when loaded.
    void preloadAds();
};

// The home screen whose view loaded last; empty at start, never cleared. The fall-back owner of
// the photo-access notice when the screen that asked has gone.
extern std::shared_ptr<HomeWVC> currentHomeWVC;

}  // namespace pravix
