/*
 * Declares the two callbacks an authorization controller uses: a delegate with one method per
 * outcome, and a provider asked for the sign-in's window.
 */
#pragma once

#include <memory>

#include "Platform/AuthenticationServices/ASAuthorizationCredential.h"

namespace platform::uikit {
class UIWindow;
}

namespace platform::authenticationservices {

// Only references to the controller appear here, so a forward declaration is enough.
class ASAuthorizationController;

// Told how an authorization ended, on the main queue, once per performRequests().
class ASAuthorizationControllerDelegate {
public:
    // Virtual so implementations can be destroyed through this base.
    virtual ~ASAuthorizationControllerDelegate() = default;
    virtual void authorizationControllerDidCompleteWithAuthorization(ASAuthorizationController& controller,
                                                                     const ASAuthorization& authorization) = 0;
    virtual void authorizationControllerDidCompleteWithError(ASAuthorizationController& controller,
                                                             const ASAuthorizationError& error) = 0;
};

// Names the window the sign-in belongs to.
class ASAuthorizationControllerPresentationContextProviding {
public:
    // Virtual so implementations can be destroyed through this base.
    virtual ~ASAuthorizationControllerPresentationContextProviding() = default;
    // ASAuthorizationController::performRequests() calls this but does not use the window it
    // returns.
    virtual std::shared_ptr<platform::uikit::UIWindow> presentationAnchorForAuthorizationController(
        ASAuthorizationController& controller) = 0;
};

}  // namespace platform::authenticationservices
