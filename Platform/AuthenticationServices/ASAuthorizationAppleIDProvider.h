#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/AuthenticationServices/ASAuthorizationCredential.h"
#include "Platform/AuthenticationServices/ASAuthorizationRequest.h"

namespace platform::dispatch {
class SerialQueue;
}

namespace platform::authenticationservices {

// Where Sign in with Apple goes: the OpenID provider and the app's client id there, and the
// endpoint that tells a user's credential state ("<url>?client_id=..&user_id=.." answering
// {"state": "authorized" | "revoked" | "notFound" | "transferred"}).
struct AppleIDProviderSettings {
    std::string issuer;
    std::string clientId;
    std::string credentialStateURL;
};

enum class ASAuthorizationAppleIDProviderCredentialState { revoked, authorized, notFound, transferred };

// Makes Sign in with Apple requests and tells a user's credential state. Main queue only, except
// where said.
class ASAuthorizationAppleIDProvider {
public:
    using CredentialStateCompletion =
        std::function<void(ASAuthorizationAppleIDProviderCredentialState, std::optional<ASAuthorizationError>)>;

    static void configure(AppleIDProviderSettings settings);
    static const AppleIDProviderSettings& settings();

    std::shared_ptr<ASAuthorizationAppleIDRequest> createRequest() const;

    // Asks the credential-state endpoint about `userID`. The completion runs once, on the
    // provider's own queue (not the main queue): callers hop to the main queue themselves. An
    // endpoint that is not configured, cannot be reached or gives an unknown answer means notFound
    // (with the error saying why).
    void getCredentialState(const std::string& userID, CredentialStateCompletion completion) const;

    // The queue credential-state answers arrive on.
    static platform::dispatch::SerialQueue& answerQueue();
};

}  // namespace platform::authenticationservices
