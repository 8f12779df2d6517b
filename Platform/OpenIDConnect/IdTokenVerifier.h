#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "Platform/OpenIDConnect/IdTokenClaims.h"

namespace platform::openidconnect {

// What a token must show to be taken.
struct IdTokenExpectations {
    std::string issuer;    // exactly the "iss" claim
    // The "aud" claim, or one of its entries; the "azp" claim too when present, and it must be
    // present when "aud" names several.
    std::string clientId;
    std::string nonce;     // exactly the "nonce" claim
    std::int64_t now = 0;  // seconds since 1970
    std::int64_t leewaySeconds = 60;  // for clocks that differ a little
};

// Checks a compact JWS ID token: the signature (RS256 or ES256 only, never "none" or a shared-key
// algorithm) against the key of the provider's published key set that its "kid" names, then
// issuer, audience, expiry, issue time and nonce. Nothing of the token is used before all of that
// holds. Returns the claims, or why the token is refused.
class IdTokenVerifier {
public:
    static std::variant<IdTokenClaims, std::string> verify(const std::string& compactToken,
                                                           const std::string& keySetJson,
                                                           const IdTokenExpectations& expected);
};

}  // namespace platform::openidconnect
