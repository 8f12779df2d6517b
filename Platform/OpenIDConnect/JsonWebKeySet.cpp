/*
 * Picks, from a provider's JSON Web Key Set text, the single key that can check an ID-token
 * signature of a given algorithm. keyKindFor is the one table of accepted algorithms, so
 * isAcceptedAlgorithm and keyFor always agree. keyFor bounds the nesting, parses without
 * exceptions, filters the "keys" array by type, curve, use, alg and kid, and returns the lone
 * match as JSON text or a readable reason.
 */
#include "Platform/OpenIDConnect/JsonWebKeySet.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "Platform/Foundation/JsonSerialization.h"

namespace platform::openidconnect {

namespace {

using Json = nlohmann::json;

// The key type and curve an accepted algorithm needs.
struct KeyKind {
    const char* kty;
    const char* crv;  // null: no curve
};

// RS256 takes any RSA key and ES256 only an EC key on P-256; every other name gives nothing.
std::optional<KeyKind> keyKindFor(std::string_view algorithm) {
    if (algorithm == "RS256") {
        return KeyKind{"RSA", nullptr};
    }
    if (algorithm == "ES256") {
        return KeyKind{"EC", "P-256"};
    }
    return std::nullopt;
}

// A member that is missing or not a string reads as the fallback, so {"use": 1} counts like an
// absent "use".
std::string textOr(const Json& object, const char* name, std::string fallback = {}) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace

bool JsonWebKeySet::isAcceptedAlgorithm(std::string_view algorithm) { return keyKindFor(algorithm).has_value(); }

std::variant<JsonWebKeySet::Key, std::string> JsonWebKeySet::keyFor(std::string_view keySetJson,
                                                                    std::string_view algorithm,
                                                                    const std::optional<std::string>& kid) {
    const std::optional<KeyKind> kind = keyKindFor(algorithm);
    if (!kind) {
        return std::string("no key is taken for this algorithm");
    }
    // The chosen key is printed again for the JOSE library, recursively: the depth is bounded first.
    if (!platform::foundation::JsonSerialization::nestingWithinLimit(keySetJson)) {
        return std::string("the provider's key set nests too deep");
    }
    // With exceptions off, malformed text parses to a discarded value, which then fails the
    // is_object test.
    const Json keySet = Json::parse(keySetJson, nullptr, false);
    if (!keySet.is_object() || !keySet.contains("keys") || !keySet["keys"].is_array()) {
        return std::string("the provider's key set is not a JSON key set");
    }
    const std::string wanted(algorithm);
    std::vector<const Json*> candidates;
    for (const auto& key : keySet["keys"]) {
        if (!key.is_object() || textOr(key, "kty") != kind->kty) {
            continue;
        }
        if (kind->crv != nullptr && textOr(key, "crv") != kind->crv) {
            continue;
        }
        // An absent "use" counts as "sig" and an absent "alg" as the requested algorithm, so only
        // keys that state something else drop out.
        if (textOr(key, "use", "sig") != "sig" || textOr(key, "alg", wanted) != wanted) {
            continue;
        }
        if (kid && textOr(key, "kid") != *kid) {
            continue;
        }
        candidates.push_back(&key);
    }
    // Without a kid, two RSA signing keys both fit and the token is refused rather than guessed
    // at.
    if (candidates.size() != 1) {
        return std::string(candidates.empty() ? "no key of the provider's key set fits the token"
                                              : "the token does not say which of the provider's keys signed it");
    }
    return Key{candidates.front()->dump()};
}

}  // namespace platform::openidconnect
