/*
 * Runs a Google sign-in as an OpenID Connect authorization flow and turns its result into a
 * GIDGoogleUser or a GIDSignInError. The shared instance holds the configured settings and a weak
 * reference to the flow in progress, which a new signIn cancels before starting its own.
 */
#include "Platform/GoogleSignIn/GIDSignIn.h"

#include <utility>

#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace platform::googlesignin {

namespace {

using platform::openidconnect::SignInError;

// Only cancellation keeps its own code; a missing setup and any other failure both report unknown,
// the former with a prefixed message.
GIDSignInError errorFor(const SignInError& error) {
    if (error.kind == SignInError::Kind::cancelled) {
        return {GIDSignInError::Code::canceled, error.description};
    }
    if (error.kind == SignInError::Kind::notConfigured) {
        return {GIDSignInError::Code::unknown, "Google sign-in is not set up: " + error.description + "."};
    }
    return {GIDSignInError::Code::unknown, error.description};
}

}  // namespace

GIDSignIn& GIDSignIn::sharedInstance() {
    static GIDSignIn instance;
    return instance;
}

void GIDSignIn::configure(GoogleSignInSettings settings) { settings_ = std::move(settings); }

void GIDSignIn::signIn(const std::shared_ptr<platform::uikit::UIViewController>& /*presenting*/,
                       Completion completion) {
    // A flow that has already ended leaves lock() empty, so nothing is cancelled then.
    if (auto waiting = current_.lock()) {
        waiting->cancel();
    }
    current_ = platform::openidconnect::AuthorizationFlow::start(
        {settings_.issuer, settings_.clientId}, {"email", "profile"},
        [completion = std::move(completion)](platform::openidconnect::SignInResult result) {
            if (result.error) {
                completion(std::nullopt, errorFor(*result.error));
                return;
            }
            const auto& claims = *result.claims;
            auto user = std::make_shared<GIDGoogleUser>();
            user->userID = claims.subject;
            // A profile is made only when the claims carry an e-mail; the user ID is set either
            // way.
            if (claims.email) {
                std::string name = claims.name.value_or("");
                // Without a full name the parts are joined, with a space only when both exist:
                // given "A" and family "B" give "A B"; only family "B" gives "B".
                if (name.empty() && (claims.givenName || claims.familyName)) {
                    name = claims.givenName.value_or("") +
                           (claims.givenName && claims.familyName ? " " : "") + claims.familyName.value_or("");
                }
                user->profile = GIDProfileData(name, *claims.email, claims.picture);
            }
            completion(GIDSignInResult{user}, std::nullopt);
        });
}

}  // namespace platform::googlesignin
