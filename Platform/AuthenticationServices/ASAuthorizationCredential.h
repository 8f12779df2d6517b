#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AuthenticationServices/ASAuthorizationRequest.h"
#include "Platform/AuthenticationServices/PersonNameComponents.h"

namespace platform::authenticationservices {

// What a successful authorization hands over; its kind tells which request it answers.
class ASAuthorizationCredential {
public:
    virtual ~ASAuthorizationCredential() = default;
};

// The credential of Sign in with Apple, from the provider's verified ID token: the stable user
// identifier, and the name and e-mail when the request asked for them and the user shared them.
class ASAuthorizationAppleIDCredential : public ASAuthorizationCredential {
public:
    std::string user;
    std::optional<PersonNameComponents> fullName;
    std::optional<std::string> email;
    std::vector<ASAuthorizationScope> authorizedScopes;
};

// The outcome of an authorization controller's request.
struct ASAuthorization {
    std::shared_ptr<ASAuthorizationCredential> credential;
};

// Why an authorization did not complete.
struct ASAuthorizationError {
    enum class Code { unknown = 1000, canceled = 1001, invalidResponse = 1002, notHandled = 1003, failed = 1004 };

    Code code = Code::unknown;
    std::string message;

    const std::string& localizedDescription() const { return message; }
};

}  // namespace platform::authenticationservices
