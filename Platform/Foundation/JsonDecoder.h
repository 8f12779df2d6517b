#pragma once

#include "Platform/Foundation/JsonCoding.h"
#include "Platform/Foundation/JsonReader.h"
#include "Platform/Foundation/JsonSerialization.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::foundation {

// Decodes JSON text into records (see JsonReader), arrays of them and plain values, with the
// platform decoder's rules. Any top-level value is accepted; text that is not JSON (empty text
// included) is DataCorrupted with "The given data was not valid JSON.".
class JsonDecoder {
public:
    JsonKeyDecodingStrategy keyDecodingStrategy = JsonKeyDecodingStrategy::UseDefaultKeys;

    template <class T>
    JsonResult<T> decode(std::string_view text) const {
        auto json = parse(text);
        if (!json) {
            return json.error();
        }
        return decodeValue<T>(*json);
    }

    template <class T>
    JsonResult<T> decode(std::span<const std::uint8_t> bytes) const {
        return decode<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    template <class T>
    JsonResult<T> decodeValue(const JsonValue& json) const {
        JsonCodingState state;
        auto out = json_detail::decodeNew<T>(json, state, keyDecodingStrategy);
        if (!out) {
            return *state.error();
        }
        return std::move(*out);
    }

private:
    static JsonResult<JsonValue> parse(std::string_view text);
};

}  // namespace platform::foundation
