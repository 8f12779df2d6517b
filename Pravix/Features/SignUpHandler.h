#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Firebase/FirestoreError.h"
#include "Platform/Firebase/Snapshots.h"
#include "Platform/GoogleSignIn/GIDGoogleUser.h"

namespace platform::uikit {
class UIViewController;
}

namespace pravix {

class PreferencesViewController;

// The signed-in user's texts, absent at launch, each mirrored in user defaults under its own name
// ("userName", "userEmail", "userImage"); the app never reads those keys back. The ids live in
// ModuleState.h (appleUserId, googleUserId). Main queue only.
extern std::optional<std::string> userName;
extern std::optional<std::string> userEmail;
extern std::optional<std::string> userImage;

// Sign in with Apple or Google for the preference pages' sign-up links, and what follows: the
// user's ids and texts in user defaults, the profile document (FirestoreTaskHandler) and, after an
// Apple sign-in, a click on the page's launch-screen button. The user's id, name and e-mail come
// only from the sign-in services' verified credentials, never from a page. Main queue only.
class SignUpHandler {
public:
    using CredentialState = platform::authenticationservices::ASAuthorizationAppleIDProviderCredentialState;
    using AppleIDCredential = platform::authenticationservices::ASAuthorizationAppleIDCredential;

    // The one handler, created on first use and kept for the life of the process.
    static SignUpHandler& shared();

    // Starts Sign in with Apple (full name and e-mail asked for) over `screen`; a preference screen
    // is made the request's delegate and presentation anchor (its authorization callbacks).
    void appleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& screen);
    // Asks for the credential's state; the answer, from the provider's own queue, is handed to the
    // main queue and to handleCredentialState.
    void checkCredentialState(const std::shared_ptr<AppleIDCredential>& credential,
                              const std::shared_ptr<PreferencesViewController>& screen);
    // Authorized: takes the user from the credential and completes the sign-in; revoked or not
    // found: an alert over the screen; transferred: nothing.
    void handleCredentialState(CredentialState state, const std::shared_ptr<AppleIDCredential>& credential,
                               const std::shared_ptr<PreferencesViewController>& screen);
    // Writes the profile (a credential with an e-mail) or looks the user up by "uniqueId", then
    // clicks the page's launch-screen button at once.
    void completeAppleSignIn(const std::shared_ptr<PreferencesViewController>& screen);
    // Takes the user's texts from the profile documents found (the last one's stand).
    void restoreUserFromQuery(const std::optional<platform::firebase::QuerySnapshot>& snapshot,
                              const std::optional<platform::firebase::FirestoreError>& error,
                              const std::shared_ptr<PreferencesViewController>& screen);
    // The completion of the Google sign-in client's sign-in: stores the Google user and writes
    // the profile.
    void googleSignupCompletion(const std::optional<platform::googlesignin::GIDSignInResult>& result,
                                const std::optional<platform::googlesignin::GIDSignInError>& error);

    // Clicks the page element with the id "launchScreenBtn".
    static constexpr const char* launchScreenClickScript = "document.querySelector(\"#launchScreenBtn\").click()";
    // The profile image's size asked of the Google client, in pixels on each side.
    static constexpr unsigned profileImageDimension = 200;

    SignUpHandler(const SignUpHandler&) = delete;
    SignUpHandler& operator=(const SignUpHandler&) = delete;

private:
    SignUpHandler() = default;
};

}  // namespace pravix
