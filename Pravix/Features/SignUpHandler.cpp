#include "Pravix/Features/SignUpHandler.h"

#include "Platform/Foundation/Console.h"

namespace pravix {

SignUpHandler& SignUpHandler::shared() {
    static SignUpHandler instance;
    return instance;
}

void SignUpHandler::appleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& /*screen*/) {
    platform::foundation::Console::print("Sign in with Apple is not available in this build");
}

void SignUpHandler::googleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& /*presenter*/) {
    platform::foundation::Console::print("Sign in with Google is not available in this build");
}

}  // namespace pravix
