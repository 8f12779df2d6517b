#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::openidconnect {

// Proof Key for Code Exchange (RFC 7636, method S256): a random verifier kept by the app and its
// SHA-256 challenge sent with the authorization request.
struct Pkce {
    std::string verifier;
    std::string challenge;

    // A new pair; nothing when the system's random source fails.
    static std::optional<Pkce> make();
    // base64url(SHA-256(verifier)), without padding.
    static std::string challengeFor(std::string_view verifier);
};

// `bytes` random bytes as base64url text without padding (state, nonce); nothing when the
// system's random source fails.
std::optional<std::string> randomURLSafeText(std::size_t bytes);

// "name=value&..." with both sides percent-encoded as an HTML form does
// (application/x-www-form-urlencoded, blanks as "%20").
std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace platform::openidconnect
