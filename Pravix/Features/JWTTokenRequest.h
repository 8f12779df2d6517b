#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/JsonWriter.h"

namespace pravix {

// Body of the launch-token request. Absent members are left out of the JSON, never sent as null.
struct JWTTokenRequest {
    std::optional<bool> ispremium;
    std::optional<std::string> operation;
    std::optional<std::string> username;

    void encode(platform::foundation::JsonWriter& writer) const {
        writer.field("ispremium", ispremium);
        writer.field("operation", operation);
        writer.field("username", username);
    }
};

}  // namespace pravix
