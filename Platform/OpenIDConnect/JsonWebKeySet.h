#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::openidconnect {

// A provider's published key set (RFC 7517) as the ID-token check reads it.
class JsonWebKeySet {
public:
    // The one key accepted for a signature: its JSON object text.
    struct Key {
        std::string json;
    };

    // Only RS256 and ES256 signatures are taken: never "none" nor a shared-key algorithm.
    static bool isAcceptedAlgorithm(std::string_view algorithm);

    // The key that may check a signature of `algorithm` (an accepted one) made with the key
    // `kid` names: its type (and curve) fit the algorithm, its "use" is "sig" and its "alg" the
    // algorithm where it says them, and its "kid" is `kid` when the token names one. Exactly one
    // key of the set must fit; otherwise, or when the text is no key set (nested deeper than
    // JsonSerialization::maxNestingDepth included), why not.
    static std::variant<Key, std::string> keyFor(std::string_view keySetJson, std::string_view algorithm,
                                                 const std::optional<std::string>& kid);
};

}  // namespace platform::openidconnect
