#pragma once

#include <memory>

namespace platform::uikit {
class UIViewController;
}

namespace pravix {

// Sign-in with Apple or Google for the preference pages' sign-up links.
//
// Not available in this build: neither sign-in service is wired up yet, so both calls only say so
// on the console and sign nobody in. The preference-page commands already call these, so the
// pages' sign-up links reach the one place where sign-in will start. Main queue only.
class SignUpHandler {
public:
    // The one handler, created on first use and kept for the life of the process.
    static SignUpHandler& shared();

    // Starts Sign in with Apple over `screen`.
    void appleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& screen);
    // Starts the Google sign-in client's sign-in, presented from `presenter`, whose outcome is to
    // be stored as the signed-in Google user.
    void googleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& presenter);

private:
    SignUpHandler() = default;
};

}  // namespace pravix
