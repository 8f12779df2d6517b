/*
 * Makes PKCE verifier and challenge pairs and other random base64url text, and builds form bodies;
 * the random text and the S256 challenge share one base64url helper.
 */
#include "Platform/OpenIDConnect/Pkce.h"

#include <openssl/evp.h>

#include <glib.h>

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/SecureRandom.h"

namespace platform::openidconnect {

namespace {

// Standard base64 without padding and with "+" and "/" mapped to "-" and "_": bytes FB FF encode
// as "+/8=" and come out as "-_8".
std::string base64url(std::span<const std::uint8_t> bytes) {
    std::string text = platform::crypto::Base64::encode(bytes);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

std::string escaped(const std::string& text) {
    // With no reserved characters allowed, everything but unreserved characters is escaped: "a b"
    // becomes "a%20b" and "x&y" becomes "x%26y".
    gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = escaped;
    g_free(escaped);
    return result;
}

}  // namespace

std::optional<std::string> randomURLSafeText(std::size_t bytes) {
    auto random = platform::crypto::SecureRandom::bytes(bytes);
    if (!random.ok()) {
        return std::nullopt;
    }
    return base64url(random.value());
}

std::string Pkce::challengeFor(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    // The 32-byte SHA-256 digest also comes out as 43 characters.
    return base64url(std::span<const std::uint8_t>(digest, length));
}

std::optional<Pkce> Pkce::make() {
    // 32 bytes give the 43-character verifier the standard recommends.
    auto verifier = randomURLSafeText(32);
    if (!verifier) {
        return std::nullopt;
    }
    Pkce pkce;
    pkce.challenge = challengeFor(*verifier);
    pkce.verifier = std::move(*verifier);
    return pkce;
}

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        out += (out.empty() ? "" : "&") + escaped(name) + "=" + escaped(value);
    }
    return out;
}

}  // namespace platform::openidconnect
