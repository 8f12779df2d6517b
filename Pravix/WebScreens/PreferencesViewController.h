#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/AuthenticationServices/ASAuthorizationControllerDelegate.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitTypes.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/WKUIDelegate.h"
#include "Pravix/WebScreens/BridgeNavigationDelegate.h"

namespace platform::webkit {
class WKWebView;
}

namespace pravix {

// The modal screen of the preference pages: the onboarding page the home screen shows until the
// user has answered it, and the same page in its "change" mode from the settings screen. It loads
// the variant's onboarding page with the page mode in "pageType", tells the page the window's
// light or dark style on every layout pass, and decides its page's navigations itself (answers,
// legal pages, sign-up, closing) instead of going through the page-command dispatcher.
// Main queue only.
class PreferencesViewController
    : public platform::uikit::UIViewController,
      public BridgeNavigationDelegate,
      public platform::webkit::WKUIDelegate,
      public platform::authenticationservices::ASAuthorizationControllerDelegate,
      public platform::authenticationservices::ASAuthorizationControllerPresentationContextProviding {
public:
    // Printed when the page loads; no screen sets it.
    std::string context;
    // Where the screen was opened from; the settings screen writes "Settings". Nothing reads it.
    std::string entryPoint = "_";
    // True hides the native close control (closeImg and closeBtn).
    bool closeFlag = false;
    // Outlets of the scene. The sign-in code also evaluates scripts in webV.
    std::weak_ptr<platform::webkit::WKWebView> webV;
    std::weak_ptr<platform::uikit::UIImageView> closeImg;
    std::weak_ptr<platform::uikit::UIButton> closeBtn;
    // The page mode to open ("onboarding", "changePref", "plan", "goals", ...); set before the
    // view loads. A later change has no effect: the page loads once.
    std::optional<std::string> fileName;

    void viewDidLoad() override;
    // Sends "nightModeSwitch" to the page and keeps the page's scroll insets at zero.
    void viewWillLayoutSubviews() override;
    // The close control's action: dismisses the screen, animated.
    void close(const std::shared_ptr<platform::uikit::UIResponder>& sender);

    // Loads the variant's page file with "?", the common page query and the mode of fileName.
    void loadPreferencesPage();
    // The alert shown instead of a legal page while the network is unreachable.
    void showNoInternetAlert();

    // The preference-page commands (URL forms in PreferencePageCommands.h). Answers the handler
    // exactly once; a navigation without a URL is cancelled.
    void webViewDecidePolicyForNavigationActionDecisionHandler(
        platform::webkit::WKWebView& webView, const platform::webkit::WKNavigationAction& navigationAction,
        platform::webkit::WKDecisionHandler decisionHandler) override;

    // Sign in with Apple, started by the sign-up link (SignUpHandler.appleSignIn), answers here
    // (PreferencesViewControllerAuthorization.cpp): an Apple ID credential goes on to the
    // credential-state check, an error is printed, and the anchor is this screen's window.
    void authorizationControllerDidCompleteWithAuthorization(
        platform::authenticationservices::ASAuthorizationController& controller,
        const platform::authenticationservices::ASAuthorization& authorization) override;
    void authorizationControllerDidCompleteWithError(
        platform::authenticationservices::ASAuthorizationController& controller,
        const platform::authenticationservices::ASAuthorizationError& error) override;
    std::shared_ptr<platform::uikit::UIWindow> presentationAnchorForAuthorizationController(
        platform::authenticationservices::ASAuthorizationController& controller) override;

    // Outlets "webV", "closeImg" and "closeBtn", whose tap runs close.
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;

    // The running variant's page file (without ".html"): "commentGPT", "onboarding_CGPT" or
    // "onboarding".
    static std::string pageFileName();
    // What follows "&pageType=" for a fileName, and the fragment (without "#") when it has one.
    struct PageMode {
        std::string pageType;
        std::optional<std::string> fragment;
    };
    static PageMode pageMode(const std::string& fileName);
    // "javascript:nightModeSwitch(1)" for a window set to dark, "...(2)" for light, unspecified or
    // no window.
    static std::string nightModeScript(std::optional<platform::uikit::UIUserInterfaceStyle> windowStyle);

    // Injected at the end of every document: the page keeps the device width at scale 1 and
    // cannot be zoomed.
    static constexpr const char* viewportScript =
        "var meta = document.createElement('meta');meta.name = 'viewport';"
        "meta.content = 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no';"
        "var head = document.getElementsByTagName('head')[0];head.appendChild(meta);";
    // The haptic command's feedback.
    static constexpr unsigned hapticSound = 1519;

private:
    // The article screen on "https://" + bridge host + `path` + the common page query when the
    // network is reachable, else the no-network alert.
    void openLegalPage(const std::string& path);
    void playHaptic();
    // The path command named by the third part of `url` (or the browser view for a short link);
    // answers the handler. Commands run only for a sender that may command.
    void runPathCommand(const platform::foundation::URL& url, const platform::webkit::WKWebView& webView,
                        const platform::webkit::WKDecisionHandler& decisionHandler, const CommandSender& sender);
};

}  // namespace pravix
