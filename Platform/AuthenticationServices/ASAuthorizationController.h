#pragma once

#include <memory>
#include <vector>

#include "Platform/AuthenticationServices/ASAuthorizationControllerDelegate.h"
#include "Platform/AuthenticationServices/ASAuthorizationRequest.h"

namespace platform::openidconnect {
class AuthorizationFlow;
}

namespace platform::authenticationservices {

// Performs Sign in with Apple requests. On the desktop the sheet is the provider's sign-in page in
// the browser (an OpenID Connect sign-in, see AuthorizationFlow); the credential comes from the
// verified ID token only. The controller keeps itself alive while a request runs; the delegate and
// the presentation-context provider are held weakly, and the delegate hears the outcome once, on
// the main queue, never inside performRequests(). Main queue only.
class ASAuthorizationController : public std::enable_shared_from_this<ASAuthorizationController> {
public:
    static std::shared_ptr<ASAuthorizationController> create(
        std::vector<std::shared_ptr<ASAuthorizationRequest>> authorizationRequests);

    std::weak_ptr<ASAuthorizationControllerDelegate> delegate;
    std::weak_ptr<ASAuthorizationControllerPresentationContextProviding> presentationContextProvider;

    const std::vector<std::shared_ptr<ASAuthorizationRequest>>& authorizationRequests() const { return requests_; }

    // Asks the presentation-context provider for its window, then signs in. A controller that is
    // already performing ignores the call; a sign-in of another controller still waiting ends as
    // cancelled (one sign-in page at a time, as one sheet).
    void performRequests();

    explicit ASAuthorizationController(std::vector<std::shared_ptr<ASAuthorizationRequest>> authorizationRequests);

private:
    void complete(const ASAuthorization* authorization, const ASAuthorizationError* error);

    std::vector<std::shared_ptr<ASAuthorizationRequest>> requests_;
    std::shared_ptr<ASAuthorizationController> performing_;  // itself, while a request runs
};

}  // namespace platform::authenticationservices
