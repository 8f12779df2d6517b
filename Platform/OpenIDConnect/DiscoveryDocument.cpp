/*
 * Turns a provider's discovery JSON into the three endpoints a sign-in uses, or into nothing.
 */
#include "Platform/OpenIDConnect/DiscoveryDocument.h"

#include <nlohmann/json.hpp>

#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace platform::openidconnect {

std::optional<DiscoveryDocument> DiscoveryDocument::parse(std::string_view json, const std::string& issuer) {
    if (!platform::foundation::JsonSerialization::nestingWithinLimit(json)) {
        return std::nullopt;
    }
    // Parsing without exceptions yields a discarded value for bad JSON, which is not an object and
    // so is refused.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* name) {
        const auto found = document.find(name);
        return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    DiscoveryDocument endpoints{text("authorization_endpoint"), text("token_endpoint"), text("jwks_uri")};
    if (text("issuer") != issuer || !AuthorizationFlow::isAcceptableEndpoint(endpoints.authorization) ||
        !AuthorizationFlow::isAcceptableEndpoint(endpoints.token) ||
        !AuthorizationFlow::isAcceptableEndpoint(endpoints.keys)) {
        return std::nullopt;
    }
    return endpoints;
}

}  // namespace platform::openidconnect
