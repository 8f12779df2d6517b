/*
 * Verifies an ID token in a fixed order. The token's three Base64url segments must be canonical;
 * cjose reads the JWS; the header's algorithm must be accepted; JsonWebKeySet picks the key for
 * that algorithm and kid; cjose checks the signature; and only then is the payload parsed and its
 * claims checked by checkClaims. Each step returns a reason text when it fails, so the first
 * failing check decides the message. An IdTokenClaims is built only once every check has passed.
 */
#include "Platform/OpenIDConnect/IdTokenVerifier.h"

#include <cjose/cjose.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string_view>

#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/OpenIDConnect/JsonWebKeySet.h"

namespace platform::openidconnect {

namespace {

using Json = nlohmann::json;

// These deleters release each cjose handle on every return path.
struct JwsRelease {
    void operator()(cjose_jws_t* jws) const { cjose_jws_release(jws); }
};
struct JwkRelease {
    void operator()(cjose_jwk_t* jwk) const { cjose_jwk_release(jwk); }
};

// cjose may leave the message unset, and a null message becomes "unknown error".
std::string reason(const cjose_err& err) { return err.message != nullptr ? err.message : "unknown error"; }

// A missing or non-string member gives the fallback, so a numeric "iss" counts as empty.
std::string textOr(const Json& object, const char* name, std::string fallback = {}) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Unlike textOr, this keeps an absent member apart from an empty string.
std::optional<std::string> optionalText(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Whether `segment` is the one Base64url spelling of its bytes: the alphabet only, no padding, and
// no bits in its last character beyond the bytes it carries. The signature is checked on the
// decoded bytes, so without this a token spelled otherwise than its signer wrote it would pass.
bool isCanonicalBase64Url(std::string_view segment) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // A length of 1 modulo 4 leaves fewer than 8 bits, so it spells no byte.
    if (segment.find_first_not_of(alphabet) != std::string_view::npos || segment.size() % 4 == 1) {
        return false;
    }
    const std::size_t rest = segment.size() % 4;
    if (rest == 0) {
        return true;
    }
    // With 2 characters left over, 12 bits carry one byte and the low 4 bits of the last character
    // must be zero; with 3, 18 bits carry two bytes and the low 2 bits must be zero. For example,
    // "AQ" passes, while "AR", which decodes to the same byte, is refused.
    const std::size_t unusedBits = rest == 2 ? 0x0F : 0x03;
    return (alphabet.find(segment.back()) & unusedBits) == 0;
}

// A float is truncated toward zero, so 1000.9 gives 1000. A missing or non-numeric value gives
// nothing.
std::optional<std::int64_t> seconds(const Json& claims, const char* name) {
    const auto found = claims.find(name);
    if (found == claims.end() || !found->is_number()) {
        return std::nullopt;
    }
    return found->is_number_float() ? static_cast<std::int64_t>(found->get<double>()) : found->get<std::int64_t>();
}

// Empty when the claims meet the expectations, else why not.
std::string checkClaims(const Json& claims, const IdTokenExpectations& expected) {
    // The checks run in a fixed order, and the first mismatch is the reason returned.
    if (textOr(claims, "iss") != expected.issuer) {
        return "the token was issued by \"" + textOr(claims, "iss") + "\", not by \"" + expected.issuer + "\"";
    }
    const auto audience = claims.find("aud");
    bool forUs = false;
    if (audience != claims.end() && audience->is_string()) {
        forUs = audience->get<std::string>() == expected.clientId;
    } else if (audience != claims.end() && audience->is_array()) {
        // An array audience must contain the client id as a string. With more than one entry, azp
        // must also be the client id, so aud ["app","other"] without azp is refused.
        forUs = std::any_of(audience->begin(), audience->end(),
                            [&](const Json& entry) { return entry.is_string() && entry == expected.clientId; });
        if (forUs && audience->size() > 1 && textOr(claims, "azp") != expected.clientId) {
            return "the token names several audiences and another party as authorized";
        }
    }
    if (!forUs) {
        return "the token was issued for another client";
    }
    // A token presented by another party is that party's, even when it names us as audience.
    if (claims.contains("azp") && textOr(claims, "azp") != expected.clientId) {
        return "the token names another party as authorized";
    }
    const auto expiry = seconds(claims, "exp");
    if (!expiry) {
        return "the token has no expiry";
    }
    // The leeway works both ways. With exp 1000 and leeway 60, a token passes up to now 1060 and
    // fails at 1061; iat may lie up to 60 seconds ahead of now.
    if (expected.now > *expiry + expected.leewaySeconds) {
        return "the token has expired";
    }
    const auto issued = seconds(claims, "iat");
    if (!issued || *issued > expected.now + expected.leewaySeconds) {
        return "the token has no issue time, or one in the future";
    }
    // An empty expected nonce refuses every token, so a token without a nonce can never match it.
    if (expected.nonce.empty() || textOr(claims, "nonce") != expected.nonce) {
        return "the token's nonce is not the one this sign-in sent";
    }
    if (textOr(claims, "sub").empty()) {
        return "the token names no user";
    }
    return {};
}

}  // namespace

std::variant<IdTokenClaims, std::string> IdTokenVerifier::verify(const std::string& compactToken,
                                                                 const std::string& keySetJson,
                                                                 const IdTokenExpectations& expected) {
    // Exactly two dots means three segments: header, payload and signature. A five-part token is
    // refused here.
    if (std::count(compactToken.begin(), compactToken.end(), '.') != 2) {
        return std::string("the ID token is not a signed token");
    }
    const std::string_view text(compactToken);
    const std::size_t first = text.find('.');
    const std::size_t second = text.find('.', first + 1);
    if (!isCanonicalBase64Url(text.substr(0, first)) || !isCanonicalBase64Url(text.substr(first + 1, second - first - 1)) ||
        !isCanonicalBase64Url(text.substr(second + 1))) {
        return std::string("the ID token is not spelled as its signer wrote it");
    }
    cjose_err err{};
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(cjose_jws_import(compactToken.data(), compactToken.size(), &err));
    if (!jws) {
        return "the ID token cannot be read: " + reason(err);
    }
    cjose_header_t* header = cjose_jws_get_protected(jws.get());
    const char* algorithm = header != nullptr ? cjose_header_get(header, CJOSE_HDR_ALG, &err) : nullptr;
    // The algorithm is checked before any key is chosen, and keyFor is given the same algorithm.
    if (algorithm == nullptr || !JsonWebKeySet::isAcceptedAlgorithm(algorithm)) {
        return "the ID token is signed with an algorithm that is not accepted (" +
               std::string(algorithm != nullptr ? algorithm : "none") + ")";
    }
    const char* kidText = cjose_header_get(header, CJOSE_HDR_KID, &err);
    // kid is optional, and without it keyFor gets no id to match by.
    const std::optional<std::string> kid = kidText != nullptr ? std::optional<std::string>(kidText) : std::nullopt;

    auto selected = JsonWebKeySet::keyFor(keySetJson, algorithm, kid);
    if (auto* problem = std::get_if<std::string>(&selected)) {
        return *problem;
    }
    const std::string& keyJson = std::get<JsonWebKeySet::Key>(selected).json;
    std::unique_ptr<cjose_jwk_t, JwkRelease> key(cjose_jwk_import(keyJson.data(), keyJson.size(), &err));
    if (!key) {
        return "the provider's key cannot be read: " + reason(err);
    }
    // The payload is read only after the signature has matched the chosen key.
    if (!cjose_jws_verify(jws.get(), key.get(), &err)) {
        return std::string("the ID token's signature does not match the provider's key");
    }

    std::uint8_t* payload = nullptr;
    std::size_t payloadLength = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &payload, &payloadLength, &err)) {
        return "the ID token's claims cannot be read: " + reason(err);
    }
    const std::string_view claimsText(reinterpret_cast<const char*>(payload), payloadLength);
    // A payload nested too deep is replaced by a null Json, and bad JSON parses to a discarded
    // value; both are refused as not an object.
    const Json claims = platform::foundation::JsonSerialization::nestingWithinLimit(claimsText)
                            ? Json::parse(claimsText, nullptr, false)
                            : Json();
    if (!claims.is_object()) {
        return std::string("the ID token's claims are not a JSON object");
    }
    if (std::string problem = checkClaims(claims, expected); !problem.empty()) {
        return problem;
    }

    IdTokenClaims result;
    result.issuer = textOr(claims, "iss");
    result.subject = textOr(claims, "sub");
    result.email = optionalText(claims, "email");
    // A boolean is taken as is. A string is true only when it is exactly "true", so "True" or
    // "yes" count as false and drop the email below; without the claim, the email is kept.
    if (const auto verified = claims.find("email_verified"); verified != claims.end()) {
        // Some providers send the flag as the text "true" or "false".
        if (verified->is_boolean()) {
            result.emailVerified = verified->get<bool>();
        } else if (verified->is_string()) {
            result.emailVerified = verified->get<std::string>() == "true";
        }
    }
    // An address the provider says it has not verified is nobody's proof of owning it, and the
    // e-mail names the user's profile document: such an address is not taken at all.
    if (result.emailVerified == false) {
        result.email.reset();
    }
    result.name = optionalText(claims, "name");
    result.givenName = optionalText(claims, "given_name");
    result.familyName = optionalText(claims, "family_name");
    result.picture = optionalText(claims, "picture");
    // checkClaims has already refused any token without a numeric exp, so this always holds a
    // value.
    result.expiresAt = *seconds(claims, "exp");
    return result;
}

}  // namespace platform::openidconnect
