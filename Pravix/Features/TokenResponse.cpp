/*
 * Describes a token response for logs: the status as JSON text, the token only by its length.
 */
#include "Pravix/Features/TokenResponse.h"

#include "Platform/Foundation/JsonSerialization.h"

namespace pravix {

std::string TokenResponse::redactedDescription() const {
    return "TokenResponse(status: " + platform::foundation::JsonValue(status).dump() +
           ", token: <redacted, " + std::to_string(token.size()) + " characters>)";
}

}  // namespace pravix
