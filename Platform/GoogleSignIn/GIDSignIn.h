#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/GoogleSignIn/GIDGoogleUser.h"

namespace platform::uikit {
class UIViewController;
}
namespace platform::openidconnect {
class AuthorizationFlow;
}

namespace platform::googlesignin {

// Where Google sign-in goes: the OpenID provider and the app's client id there.
struct GoogleSignInSettings {
    std::string issuer;
    std::string clientId;
};

// The Google sign-in client. On the desktop a sign-in is an OpenID Connect sign-in in the browser
// (AuthorizationFlow) asking for the e-mail and the profile; the user comes from the verified ID
// token only. A new sign-in ends one still waiting as cancelled. Main queue only.
class GIDSignIn {
public:
    using Completion = std::function<void(std::optional<GIDSignInResult>, std::optional<GIDSignInError>)>;

    static GIDSignIn& sharedInstance();

    void configure(GoogleSignInSettings settings);
    const GoogleSignInSettings& settings() const { return settings_; }

    // Signs in; `presenting` is the screen the sign-in belongs to (held weakly, not needed for the
    // browser). The completion runs once, on the main queue, never inside this call, with a result
    // or an error.
    void signIn(const std::shared_ptr<platform::uikit::UIViewController>& presenting, Completion completion);

    GIDSignIn(const GIDSignIn&) = delete;
    GIDSignIn& operator=(const GIDSignIn&) = delete;

private:
    GIDSignIn() = default;

    GoogleSignInSettings settings_;
    std::weak_ptr<platform::openidconnect::AuthorizationFlow> current_;
};

}  // namespace platform::googlesignin
