// A provider's key set: the key chosen for a signature is the one key of the set whose type (and
// curve) fit the token's algorithm, whose "use" and "alg" allow it where they are given, and whose
// "kid" is the token's when the token names one; with none or several, or for an algorithm other
// than RS256 and ES256, no key. A set nested past 512 levels gives no key. Any text at all is read
// without a crash, and a key it gives is one of its keys that fits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "Platform/OpenIDConnect/JsonWebKeySet.h"
#include "fuzz/FuzzProperty.h"

using Json = nlohmann::json;
using platform::openidconnect::JsonWebKeySet;

namespace {

template <class T>
const T& choose(FuzzedDataProvider& input, const std::vector<T>& choices) {
    return choices[input.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
}

const std::vector<std::optional<Json>> types = {"RSA", "EC", "oct", "rsa", std::nullopt, 1};
const std::vector<std::optional<Json>> curves = {"P-256", "P-384", std::nullopt, "p-256"};
const std::vector<std::optional<Json>> uses = {std::nullopt, "sig", "enc", 1};
const std::vector<std::optional<Json>> algorithms = {std::nullopt, "RS256", "ES256", "HS256", "none", "RS512", 1};
const std::vector<std::optional<Json>> kids = {std::nullopt, "k1", "k2", "", 1};
const std::vector<std::string> tokenAlgorithms = {"RS256", "ES256", "HS256", "none", "RS512", "rs256", ""};
const std::vector<std::optional<std::string>> tokenKids = {std::nullopt, "k1", "k2", ""};

// A member that is not a text counts as absent.
std::string text(const Json& key, const char* name, const std::string& fallback) {
    return key.contains(name) && key[name].is_string() ? key[name].get<std::string>() : fallback;
}

// The rule written out once more, independently of the code under test.
bool fits(const Json& key, const std::string& algorithm, const std::optional<std::string>& kid) {
    if (!key.is_object()) return false;
    if (algorithm == "RS256") {
        if (text(key, "kty", "") != "RSA") return false;
    } else if (algorithm == "ES256") {
        if (text(key, "kty", "") != "EC" || text(key, "crv", "") != "P-256") return false;
    } else {
        return false;
    }
    if (text(key, "use", "sig") != "sig" || text(key, "alg", algorithm) != algorithm) return false;
    return !kid || text(key, "kid", "") == *kid;
}

void structuredSetsGiveTheOneKeyThatFits(FuzzedDataProvider& input) {
    Json keys = Json::array();
    const auto count = input.ConsumeIntegralInRange<std::size_t>(0, 5);
    for (std::size_t n = 0; n < count; ++n) {
        Json key = {{"n", n}, {"e", "AQAB"}};
        for (const auto& [name, choices] : {std::pair{"kty", &types}, std::pair{"crv", &curves},
                                            std::pair{"use", &uses}, std::pair{"alg", &algorithms},
                                            std::pair{"kid", &kids}}) {
            if (const auto& value = choose(input, *choices)) key[name] = *value;
        }
        keys.push_back(input.ConsumeIntegralInRange(0, 9) == 0 ? Json("not a key") : key);
    }
    const std::string algorithm = choose(input, tokenAlgorithms);
    const std::optional<std::string> kid = choose(input, tokenKids);
    std::string text = Json{{"keys", keys}}.dump();
    std::size_t depth = 0;
    if (input.ConsumeBool()) {
        depth = input.ConsumeIntegralInRange<std::size_t>(1, 600);
        text.insert(1, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
    }

    std::vector<Json> fitting;
    for (const auto& key : keys) {
        if (fits(key, algorithm, kid)) fitting.push_back(key);
    }
    const auto result = JsonWebKeySet::keyFor(text, algorithm, kid);
    const bool oneKey = fitting.size() == 1 && depth + 1 <= 512;
    FUZZ_REQUIRE(std::holds_alternative<JsonWebKeySet::Key>(result) == oneKey);
    if (oneKey) {
        FUZZ_REQUIRE(Json::parse(std::get<JsonWebKeySet::Key>(result).json) == fitting.front());
    } else {
        FUZZ_REQUIRE(!std::get<std::string>(result).empty());
    }
}

void anyTextGivesOnlyAKeyOfItsOwnThatFits(FuzzedDataProvider& input) {
    const std::string algorithm = choose(input, tokenAlgorithms);
    const std::optional<std::string> kid = choose(input, tokenKids);
    const std::string text = input.ConsumeRemainingBytesAsString();
    const auto result = JsonWebKeySet::keyFor(text, algorithm, kid);
    if (!std::holds_alternative<JsonWebKeySet::Key>(result)) {
        FUZZ_REQUIRE(!std::get<std::string>(result).empty());
        return;
    }
    const Json key = Json::parse(std::get<JsonWebKeySet::Key>(result).json);
    FUZZ_REQUIRE(fits(key, algorithm, kid));
    const Json set = Json::parse(text);
    std::size_t same = 0;
    for (const auto& member : set.at("keys")) {
        same += fits(member, algorithm, kid) ? 1 : 0;
    }
    FUZZ_REQUIRE(same == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        structuredSetsGiveTheOneKeyThatFits(input);
    } else {
        anyTextGivesOnlyAKeyOfItsOwnThatFits(input);
    }
    return 0;
}
