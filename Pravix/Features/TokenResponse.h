#pragma once

#include <string>

#include "Platform/Foundation/JsonReader.h"

namespace pravix {

// Answer of the launch-token endpoint. Both members are required strings; other members are ignored.
struct TokenResponse {
    std::string status;
    std::string token;

    void decode(platform::foundation::JsonReader& reader) {
        reader.required("status", status);
        reader.required("token", token);
    }

    // The record for console lines: the status as it came, the token only by its length, since
    // the token is a secret that must not end up in logs.
    std::string redactedDescription() const;
};

}  // namespace pravix
