// ID tokens: a token is taken exactly when the provider signed it (RS256) and its claims hold
// (issuer, audience and authorized party, expiry and issue time within the leeway, nonce, user),
// and then with exactly its claims; an unverified e-mail is dropped. "none" and shared-key
// algorithms (a MAC keyed with the provider's public key included), forged signatures and any
// changed byte of a good token are refused; any input at all is refused without a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/HmacSha256.h"
#include "Platform/OpenIDConnect/IdTokenVerifier.h"
#include "fuzz/FuzzProperty.h"
#include "tools/OpenIDProvider.h"

using Json = nlohmann::json;
using platform::openidconnect::IdTokenClaims;
using platform::openidconnect::IdTokenExpectations;
using platform::openidconnect::IdTokenVerifier;

namespace {

constexpr std::int64_t now = 1'750'000'000;
constexpr std::int64_t leeway = 60;
const std::string issuer = "https://id.example.org";
const std::string client = "pravix-client";
const std::string nonce = "n-1";

tools::OpenIDProvider& provider() {
    static tools::OpenIDProvider* instance = new tools::OpenIDProvider(tools::ProviderStyle::google, issuer, client);
    return *instance;
}

const std::string& keySet() {
    static const std::string keys = provider().keySetJson();
    return keys;
}

std::string base64url(std::string_view bytes) {
    std::string text = platform::crypto::Base64::encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

// Texts the claims may hold, from a small alphabet so that every choice is valid JSON text.
std::string someText(FuzzedDataProvider& input) {
    static const char alphabet[] = "ab@.-_ Z9";
    std::string text;
    const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[input.ConsumeIntegralInRange<std::size_t>(0, 8)];
    return text;
}

Json pick(FuzzedDataProvider& input, std::vector<std::optional<Json>> choices, Json& claims, const char* name) {
    const auto& choice = choices[input.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
    if (choice) claims[name] = *choice;
    return choice.value_or(Json());
}

// Claims from the input's choices, each either right, wrong in one of the ways a token can be, or
// absent.
Json chosenClaims(FuzzedDataProvider& input) {
    Json claims = Json::object();
    pick(input, {issuer, std::nullopt, "https://evil.example.org", issuer + "/", "HTTPS://ID.EXAMPLE.ORG", 7}, claims,
         "iss");
    pick(input,
         {client, Json::array({client}), Json::array({client, "other"}), Json::array({"other", client}),
          Json::array({"other"}), "other", std::nullopt, 7, Json::array(), Json::array({7})},
         claims, "aud");
    pick(input, {std::nullopt, client, "other", 7, ""}, claims, "azp");
    const auto delta = [&] { return input.ConsumeIntegralInRange<std::int64_t>(-2 * leeway, 2 * leeway); };
    pick(input, {now + delta(), now + delta(), std::nullopt, std::to_string(now + 600), static_cast<double>(now + delta())},
         claims, "exp");
    pick(input, {now + delta(), std::nullopt, std::to_string(now)}, claims, "iat");
    pick(input, {nonce, nonce, "n-2", "", std::nullopt, 1}, claims, "nonce");
    pick(input, {"1234", someText(input), "", std::nullopt, 1234}, claims, "sub");
    pick(input, {std::nullopt, someText(input)}, claims, "email");
    pick(input, {std::nullopt, true, false, "true", "false", 1}, claims, "email_verified");
    pick(input, {std::nullopt, someText(input)}, claims, "name");
    pick(input, {std::nullopt, someText(input)}, claims, "picture");
    return claims;
}

bool isText(const Json& claims, const char* name, const std::string& value) {
    return claims.contains(name) && claims[name].is_string() && claims[name].get<std::string>() == value;
}

std::optional<std::int64_t> seconds(const Json& claims, const char* name) {
    if (!claims.contains(name) || !claims[name].is_number()) return std::nullopt;
    return claims[name].is_number_float() ? static_cast<std::int64_t>(claims[name].get<double>())
                                          : claims[name].get<std::int64_t>();
}

// Whether a token with these claims, properly signed, must be taken: the rules written out once
// more, independently of the verifier's code.
bool acceptable(const Json& claims) {
    if (!isText(claims, "iss", issuer)) return false;
    bool forUs = isText(claims, "aud", client);
    if (claims.contains("aud") && claims["aud"].is_array()) {
        for (const auto& entry : claims["aud"]) forUs = forUs || (entry.is_string() && entry == client);
        if (claims["aud"].size() > 1 && !isText(claims, "azp", client)) return false;
    }
    if (!forUs) return false;
    if (claims.contains("azp") && !isText(claims, "azp", client)) return false;
    const auto expiry = seconds(claims, "exp");
    const auto issued = seconds(claims, "iat");
    if (!expiry || now > *expiry + leeway || !issued || *issued > now + leeway) return false;
    if (!isText(claims, "nonce", nonce)) return false;
    return claims.contains("sub") && claims["sub"].is_string() && !claims["sub"].get<std::string>().empty();
}

std::optional<std::string> textClaim(const Json& claims, const char* name) {
    if (!claims.contains(name) || !claims[name].is_string()) return std::nullopt;
    return claims[name].get<std::string>();
}

bool refused(const std::variant<IdTokenClaims, std::string>& result) {
    return std::holds_alternative<std::string>(result) && !std::get<std::string>(result).empty();
}

std::variant<IdTokenClaims, std::string> verify(const std::string& token) {
    return IdTokenVerifier::verify(token, keySet(), IdTokenExpectations{issuer, client, nonce, now, leeway});
}

void signedClaimsAreJudgedByTheRules(const Json& claims) {
    const auto result = verify(provider().sign(claims.dump()));
    FUZZ_REQUIRE(std::holds_alternative<IdTokenClaims>(result) == acceptable(claims));
    if (!std::holds_alternative<IdTokenClaims>(result)) {
        FUZZ_REQUIRE(refused(result));
        return;
    }
    const IdTokenClaims& taken = std::get<IdTokenClaims>(result);
    FUZZ_REQUIRE(taken.issuer == issuer);
    FUZZ_REQUIRE(taken.subject == claims["sub"].get<std::string>());
    FUZZ_REQUIRE(taken.expiresAt == *seconds(claims, "exp"));
    FUZZ_REQUIRE(taken.name == textClaim(claims, "name"));
    FUZZ_REQUIRE(taken.picture == textClaim(claims, "picture"));
    const Json verified = claims.value("email_verified", Json());
    const bool disowned = verified == Json(false) || verified == Json("false");
    FUZZ_REQUIRE(taken.email == (disowned ? std::nullopt : textClaim(claims, "email")));
}

void anyChangedByteIsRefused(const Json& claims, FuzzedDataProvider& input) {
    if (!acceptable(claims)) return;
    std::string token = provider().sign(claims.dump());
    const auto at = input.ConsumeIntegralInRange<std::size_t>(0, token.size() - 1);
    token[at] = static_cast<char>(token[at] ^ input.ConsumeIntegralInRange<std::uint8_t>(1, 255));
    FUZZ_REQUIRE(refused(verify(token)));
}

// Tokens that no key of the provider signed: an algorithm that is refused whatever the signature,
// or an accepted one with a signature of the input's making.
void forgedTokensAreRefused(const Json& claims, FuzzedDataProvider& input) {
    const std::vector<std::string> algorithms = {"none", "None", "NONE", "HS256", "HS384", "HS512", "RS256",
                                                 "ES256", "PS256", "RS512", someText(input)};
    Json header = {{"alg", algorithms[input.ConsumeIntegralInRange<std::size_t>(0, algorithms.size() - 1)]},
                   {"typ", "JWT"}};
    if (input.ConsumeBool()) header["kid"] = provider().keyId();
    const std::string signingInput = base64url(header.dump()) + "." + base64url(claims.dump());
    std::string signature;
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        break;  // "none": no signature at all
    case 1: {
        // The classic confusion: a MAC keyed with the provider's public key text.
        const auto mac = platform::crypto::HmacSha256::compute(platform::crypto::bytesOf(keySet()),
                                                               platform::crypto::bytesOf(signingInput));
        signature = base64url(std::string(mac.value().begin(), mac.value().end()));
        break;
    }
    default:
        signature = base64url(input.ConsumeRandomLengthString(300));
    }
    FUZZ_REQUIRE(refused(verify(signingInput + "." + signature)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole quiet;
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        signedClaimsAreJudgedByTheRules(chosenClaims(input));
        break;
    case 1: {
        const Json claims = chosenClaims(input);
        anyChangedByteIsRefused(claims, input);
        break;
    }
    case 2: {
        const Json claims = chosenClaims(input);
        forgedTokensAreRefused(claims, input);
        break;
    }
    default:
        FUZZ_REQUIRE(refused(verify(input.ConsumeRemainingBytesAsString())));
    }
    return 0;
}
