// The preference screen's part in Sign in with Apple: it is the authorization controller's delegate
// and presentation anchor while the sign-up link's sign-in runs.
#include "Platform/AuthenticationServices/ASAuthorizationController.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Features/SignUpHandler.h"
#include "Pravix/WebScreens/PreferencesViewController.h"

namespace pravix {

namespace as = platform::authenticationservices;

void PreferencesViewController::authorizationControllerDidCompleteWithAuthorization(
    as::ASAuthorizationController& /*controller*/, const as::ASAuthorization& authorization) {
    if (auto credential = std::dynamic_pointer_cast<as::ASAuthorizationAppleIDCredential>(authorization.credential)) {
        SignUpHandler::shared().checkCredentialState(credential, sharedAs<PreferencesViewController>());
    }
}

void PreferencesViewController::authorizationControllerDidCompleteWithError(as::ASAuthorizationController& /*controller*/,
                                                                            const as::ASAuthorizationError& error) {
    platform::foundation::Console::print(error.localizedDescription());
}

std::shared_ptr<platform::uikit::UIWindow> PreferencesViewController::presentationAnchorForAuthorizationController(
    as::ASAuthorizationController& /*controller*/) {
    // A screen off display has no window; the sign-in then belongs to no window in particular.
    return isViewLoaded() ? view()->window() : nullptr;
}

}  // namespace pravix
