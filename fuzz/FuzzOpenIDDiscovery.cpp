// A provider's discovery document: endpoints are taken only from a JSON object (at most 512
// levels deep) whose "issuer" is exactly the issuer the app was given, and only when all three
// are https, or http on this machine; they are then exactly the document's texts. Any text at all
// is read without a crash.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "Platform/OpenIDConnect/DiscoveryDocument.h"
#include "fuzz/FuzzProperty.h"

using Json = nlohmann::json;
using platform::openidconnect::DiscoveryDocument;

namespace {

// The document must name this issuer byte for byte. Every other entry in issuers (trailing slash,
// upper case, another host, an array, empty, absent) is marked unusable.
const std::string issuer = "https://id.example.org";

// The endpoint rule written out once more: https to any host, or http to this machine; no
// white space anywhere.
bool acceptableEndpoint(const std::string& url) {
    // Scheme and host are compared on the lower-cased copy, while white space is tested on the
    // original.
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c) != 0; })) return false;
    const auto hostThenRest = [&](std::size_t from, bool loopbackOnly) {
        const std::string rest = lower.substr(from);
        const auto end = rest.find_first_of("/");
        const std::string authority = rest.substr(0, end);
        if (!loopbackOnly) return !authority.empty() && authority.find_first_of("?#") == std::string::npos;
        for (const std::string host : {"127.0.0.1", "[::1]", "localhost"}) {
            if (authority == host) return true;
            if (authority.rfind(host + ":", 0) == 0) {
                const std::string port = authority.substr(host.size() + 1);
                if (!port.empty() && port.size() <= 5 &&
                    std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
                    return true;
                }
            }
        }
        return false;
    };
    if (lower.rfind("https://", 0) == 0) return hostThenRest(8, false);
    if (lower.rfind("http://", 0) == 0) return hostThenRest(7, true);
    return false;
}

// A value paired with whether picking it keeps the document acceptable; each endpoint flag agrees
// with acceptableEndpoint.
struct Choice {
    std::optional<Json> value;  // absent: the member is left out
    bool usable;                // as an endpoint, or as the issuer
};

const Choice& choose(FuzzedDataProvider& input, const std::vector<Choice>& choices) {
    return choices[input.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
}

const std::vector<Choice> issuers = {
    {issuer, true}, {issuer + "/", false}, {"https://ID.example.org", false}, {"https://evil.example.org", false},
    {std::nullopt, false}, {Json::array({issuer}), false}, {"", false}};

const std::vector<Choice> endpoints = {
    {"https://id.example.org/authorize", true}, {"https://other.example.net/x?y=1", true},
    {"http://127.0.0.1:8080/token", true}, {"http://localhost/keys", true}, {"http://[::1]:1/k", true},
    {"HTTPS://ID.EXAMPLE.ORG/K", true}, {"http://id.example.org/token", false}, {"http://127.0.0.1.evil.org/", false},
    {"http://localhost:123456/", false}, {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
    {"https://", false}, {"https://id.example.org/a b", false}, {"", false}, {std::nullopt, false}, {7, false}};

// usable starts true, and any unusable or absent pick clears it; parse must succeed exactly when
// it stays true.
void structuredDocumentsFollowTheRules(FuzzedDataProvider& input) {
    Json document = Json::object();
    bool usable = true;
    const auto member = [&](const char* name, const std::vector<Choice>& choices) {
        const Choice& choice = choose(input, choices);
        if (choice.value) document[name] = *choice.value;
        usable = usable && choice.usable;
    };
    member("issuer", issuers);
    member("authorization_endpoint", endpoints);
    member("token_endpoint", endpoints);
    member("jwks_uri", endpoints);
    std::string text = document.dump();
    if (input.ConsumeBool()) {
        // A member nested to the limit or past it.
        const auto depth = input.ConsumeIntegralInRange<std::size_t>(1, 600);
        // The arrays sit inside the object's own level, so a depth of 511 is the deepest accepted:
        // 511 + 1 = 512.
        text.insert(1, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        usable = usable && depth + 1 <= 512;
    }
    const auto parsed = DiscoveryDocument::parse(text, issuer);
    FUZZ_REQUIRE(parsed.has_value() == usable);
    if (parsed) {
        // Reached only when every pick was usable, so all three members are strings and get cannot
        // throw.
        FUZZ_REQUIRE(parsed->authorization == document["authorization_endpoint"].get<std::string>());
        FUZZ_REQUIRE(parsed->token == document["token_endpoint"].get<std::string>());
        FUZZ_REQUIRE(parsed->keys == document["jwks_uri"].get<std::string>());
    }
}

// Refusal is never checked for arbitrary bytes. Acceptance requires the text itself to be an
// object naming the issuer, with each endpoint equal to its member and passing acceptableEndpoint.
void anyTextGivesOnlyWhatItSays(const std::string& text) {
    const auto parsed = DiscoveryDocument::parse(text, issuer);
    if (!parsed) return;
    // Exceptions are off, so text the library rejects yields a discarded value, which fails the
    // object check rather than throwing.
    const Json document = Json::parse(text, nullptr, false);
    FUZZ_REQUIRE(document.is_object());
    // An absent member defaults to null, which never equals the issuer or an endpoint text.
    FUZZ_REQUIRE(document.value("issuer", Json()) == Json(issuer));
    FUZZ_REQUIRE(document.value("authorization_endpoint", Json()) == Json(parsed->authorization));
    FUZZ_REQUIRE(document.value("token_endpoint", Json()) == Json(parsed->token));
    FUZZ_REQUIRE(document.value("jwks_uri", Json()) == Json(parsed->keys));
    for (const std::string* url : {&parsed->authorization, &parsed->token, &parsed->keys}) {
        FUZZ_REQUIRE(acceptableEndpoint(*url));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        structuredDocumentsFollowTheRules(input);
    } else {
        anyTextGivesOnlyWhatItSays(input.ConsumeRemainingBytesAsString());
    }
    return 0;
}
