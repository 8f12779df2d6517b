#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/JsonReader.h"
#include "Platform/Foundation/JsonWriter.h"

// The small JSON records that page commands carry or send. Keys are the member names.
namespace pravix {

// What "give-token" hands to the page; written with snake-case keys ("device_id", "token").
struct TokenPostRequest {
    std::string deviceId;
    std::string token;

    void encode(platform::foundation::JsonWriter& writer) const {
        writer.field("deviceId", deviceId);
        writer.field("token", token);
    }
};

// Payload of "show-toast/".
struct ToastModel {
    std::optional<std::string> message;

    void decode(platform::foundation::JsonReader& reader) { reader.optional("message", message); }
};

// Payload of "copy/".
struct CopyModel {
    std::optional<std::string> text;

    void decode(platform::foundation::JsonReader& reader) { reader.optional("text", text); }
};

// Payload of "create/".
struct ModeResponse {
    std::optional<std::string> model;

    void decode(platform::foundation::JsonReader& reader) { reader.optional("model", model); }

    // The record as the console shows it: ModeResponse(model: Optional("x")) or ModeResponse(model: nil).
    std::string description() const {
        return "ModeResponse(model: " + (model ? "Optional(\"" + *model + "\")" : std::string("nil")) + ")";
    }
};

}  // namespace pravix
