#pragma once

#include "Platform/Foundation/JsonCoding.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/JsonWriter.h"

#include <string>

namespace platform::foundation {

// Encodes records (see JsonWriter), arrays of them and plain values as JSON text, with the
// platform encoder's defaults: compact output, members in the order the record writes them,
// "/" written as "\/", empty optionals omitted, dates as seconds since 2001-01-01 00:00 UTC.
// The settings may change between calls (the app flips one long-lived encoder to pretty output).
class JsonEncoder {
public:
    JsonWritingOptions outputFormatting;
    JsonKeyEncodingStrategy keyEncodingStrategy = JsonKeyEncodingStrategy::UseDefaultKeys;

    template <class T>
    JsonResult<JsonValue> encodeToValue(const T& value) const {
        JsonCodingState state;
        JsonValue out;
        if (!json_detail::encodeValue(value, out, state, keyEncodingStrategy)) {
            return *state.error();
        }
        return out;
    }

    // UTF-8 JSON text (the platform's "data").
    template <class T>
    JsonResult<std::string> encode(const T& value) const {
        auto json = encodeToValue(value);
        if (!json) {
            return json.error();
        }
        return JsonSerialization::data(*json, outputFormatting);
    }
};

}  // namespace platform::foundation
