/*
 * Parses text for JsonDecoder, accepting any top-level value, and turns a parse failure into
 * DataCorrupted with an empty coding path and the parser's detail in parentheses.
 */
#include "Platform/Foundation/JsonDecoder.h"

namespace platform::foundation {

JsonResult<JsonValue> JsonDecoder::parse(std::string_view text) {
    auto json = JsonSerialization::jsonObject(text, JsonReadingOptions{.fragmentsAllowed = true});
    if (!json) {
        return JsonError{JsonError::Kind::DataCorrupted, {},
                         "The given data was not valid JSON. (" + json.error().debugDescription + ")"};
    }
    return json;
}

}  // namespace platform::foundation
