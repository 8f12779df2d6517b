#pragma once

#include <vector>

namespace platform::authenticationservices {

enum class ASAuthorizationScope { fullName, email };

// A request an authorization controller performs.
class ASAuthorizationRequest {
public:
    virtual ~ASAuthorizationRequest() = default;
};

// Sign in with Apple: which of the user's details the app asks to be shared.
class ASAuthorizationAppleIDRequest : public ASAuthorizationRequest {
public:
    std::vector<ASAuthorizationScope> requestedScopes;
};

}  // namespace platform::authenticationservices
