#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::openidconnect {

// The endpoints a provider's discovery document names (OpenID Connect Discovery 1.0). They are
// taken only from a JSON object (nested at most JsonSerialization::maxNestingDepth deep) whose
// "issuer" is exactly the issuer the app was given, and only when all three are acceptable
// endpoints (AuthorizationFlow::isAcceptableEndpoint): a document of another issuer must not
// send the sign-in elsewhere.
struct DiscoveryDocument {
    std::string authorization;  // "authorization_endpoint"
    std::string token;          // "token_endpoint"
    std::string keys;           // "jwks_uri"

    static std::optional<DiscoveryDocument> parse(std::string_view json, const std::string& issuer);
};

}  // namespace platform::openidconnect
