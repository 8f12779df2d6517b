/*
 * Turns the first Sign in with Apple request among a controller's requests into a browser OpenID
 * Connect sign-in, then reports how it ended to the delegate. performRequests() pins the
 * controller through performing_ and maps the requested scopes to OpenID scope names. It then
 * cancels any flow still held in the file-wide currentSignIn() slot and starts a new
 * AuthorizationFlow, whose callback builds the credential from the returned claims. Both outcome
 * paths end in complete(), which clears the self-reference before it calls the delegate.
 */
#include "Platform/AuthenticationServices/ASAuthorizationController.h"

#include <algorithm>
#include <utility>

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace platform::authenticationservices {

namespace {

using platform::openidconnect::SignInError;

// True when the request lists scope; a scope listed twice counts the same as once.
bool asks(const ASAuthorizationAppleIDRequest& request, ASAuthorizationScope scope) {
    return std::find(request.requestedScopes.begin(), request.requestedScopes.end(), scope) !=
           request.requestedScopes.end();
}

// The Apple sign-in whose page is shown; one at a time, as the sheet is.
std::weak_ptr<platform::openidconnect::AuthorizationFlow>& currentSignIn() {
    // Held weakly, so the slot empties once the flow's owners release it, and lock() then yields
    // null.
    static std::weak_ptr<platform::openidconnect::AuthorizationFlow> flow;
    return flow;
}

// Cancelled maps to canceled, and notConfigured maps to notHandled with a set-up message wrapped
// round the description. Failed, and any value outside the listed kinds, falls through to failed.
ASAuthorizationError errorFor(const SignInError& error) {
    switch (error.kind) {
        case SignInError::Kind::cancelled:
            return {ASAuthorizationError::Code::canceled, error.description};
        case SignInError::Kind::notConfigured:
            return {ASAuthorizationError::Code::notHandled, "Sign in with Apple is not set up: " + error.description + "."};
        case SignInError::Kind::failed:
            break;
    }
    return {ASAuthorizationError::Code::failed, error.description};
}

}  // namespace

ASAuthorizationController::ASAuthorizationController(std::vector<std::shared_ptr<ASAuthorizationRequest>> requests)
    : requests_(std::move(requests)) {}

// Returns a shared_ptr owner, because performRequests() calls shared_from_this(), which needs one.
std::shared_ptr<ASAuthorizationController> ASAuthorizationController::create(
    std::vector<std::shared_ptr<ASAuthorizationRequest>> authorizationRequests) {
    return std::make_shared<ASAuthorizationController>(std::move(authorizationRequests));
}

void ASAuthorizationController::performRequests() {
    // performing_ is cleared only in complete(), so a second call made while a request runs is
    // dropped.
    if (performing_) {
        return;
    }
    // Keeps the controller alive until complete(), even if the caller lets go of its own pointer.
    performing_ = shared_from_this();
    std::shared_ptr<ASAuthorizationAppleIDRequest> request;
    // Only the first Apple ID request is performed; other request kinds and any later Apple ID
    // requests are skipped.
    for (const auto& candidate : requests_) {
        if (auto appleID = std::dynamic_pointer_cast<ASAuthorizationAppleIDRequest>(candidate)) {
            request = appleID;
            break;
        }
    }
    if (!request) {
        // Posted rather than called directly, so the error reaches the delegate only after this
        // call has returned.
        platform::dispatch::MainQueue::shared().async([self = shared_from_this()] {
            const ASAuthorizationError error{ASAuthorizationError::Code::notHandled,
                                             "No request that Sign in with Apple can perform."};
            self->complete(nullptr, &error);
        });
        return;
    }
    // The sign-in page opens in the browser, which needs no anchor; the provider is still asked,
    // as the sheet would be presented over its window.
    if (auto provider = presentationContextProvider.lock()) {
        // The returned window is not used.
        provider->presentationAnchorForAuthorizationController(*this);
    }
    // Example: requestedScopes {email, fullName} gives {"name", "email"}, because name is checked
    // first; an empty list gives no scopes.
    std::vector<std::string> scopes;
    if (asks(*request, ASAuthorizationScope::fullName)) {
        scopes.push_back("name");
    }
    if (asks(*request, ASAuthorizationScope::email)) {
        scopes.push_back("email");
    }
    const auto& settings = ASAuthorizationAppleIDProvider::settings();
    // The older flow is cancelled before the new one replaces it, so the slot tracks only the
    // newest page.
    if (auto waiting = currentSignIn().lock()) {
        waiting->cancel();
    }
    currentSignIn() = platform::openidconnect::AuthorizationFlow::start(
        {settings.issuer, settings.clientId}, scopes,
        [self = shared_from_this(), request](platform::openidconnect::SignInResult result) {
            if (result.error) {
                const ASAuthorizationError error = errorFor(*result.error);
                self->complete(nullptr, &error);
                return;
            }
            // Dereferenced without a check: a result that has no error must carry claims.
            const auto& claims = *result.claims;
            auto credential = std::make_shared<ASAuthorizationAppleIDCredential>();
            credential->user = claims.subject;
            // Copies the requested scopes as they stand, whatever the claims hold.
            credential->authorizedScopes = request->requestedScopes;
            // Set only when asked for; an absent claim stays nullopt.
            if (asks(*request, ASAuthorizationScope::email)) {
                credential->email = claims.email;
            }
            // Example: asked for a name, with only givenName returned, gives {given, nullopt};
            // with neither part returned, fullName stays empty.
            if (asks(*request, ASAuthorizationScope::fullName) && (claims.givenName || claims.familyName)) {
                credential->fullName = PersonNameComponents{claims.givenName, claims.familyName};
            }
            const ASAuthorization authorization{credential};
            self->complete(&authorization, nullptr);
        });
}

void ASAuthorizationController::complete(const ASAuthorization* authorization, const ASAuthorizationError* error) {
    // Moving performing_ out clears it, so performRequests() may run again. Meanwhile keep holds
    // the controller alive until this call returns, even if the delegate drops its last reference.
    auto keep = std::move(performing_);
    auto listener = delegate.lock();
    // With no live delegate the outcome is dropped, but the controller is still released.
    if (!listener) {
        return;
    }
    if (authorization != nullptr) {
        listener->authorizationControllerDidCompleteWithAuthorization(*this, *authorization);
    } else {
        // Reached only when authorization is null; each caller above passes exactly one non-null
        // pointer.
        listener->authorizationControllerDidCompleteWithError(*this, *error);
    }
}

}  // namespace platform::authenticationservices
