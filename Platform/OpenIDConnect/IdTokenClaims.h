#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::openidconnect {

// The claims of a verified ID token that the sign-in stand-ins read. Only a token whose signature,
// issuer, audience, expiry and nonce were checked becomes one of these.
struct IdTokenClaims {
    std::string issuer;
    std::string subject;  // the provider's stable user id
    std::optional<std::string> email;  // absent when the provider marks it unverified
    std::optional<bool> emailVerified;
    std::optional<std::string> name;
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;
    std::optional<std::string> picture;  // URL of the profile image
    std::int64_t expiresAt = 0;          // seconds since 1970
};

}  // namespace platform::openidconnect
