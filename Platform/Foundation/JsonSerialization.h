#pragma once

#include "Platform/Foundation/JsonError.h"
#include "Platform/Foundation/NestingLimit.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::foundation {

// A dynamically typed JSON value (object, array, string, number, bool, null). Objects keep the
// order in which their members were read or inserted.
using JsonValue = nlohmann::ordered_json;

struct JsonReadingOptions {
    // Accept a top-level string, number, bool or null; without it only an object or array parses.
    bool fragmentsAllowed = false;
};

struct JsonWritingOptions {
    // Two-space indent, one member per line and " : " between key and value, as the platform
    // prints; an empty array or object is written as "[" newline newline indent "]".
    bool prettyPrinted = false;
    // Members ordered by key (byte order of UTF-8) instead of insertion order.
    bool sortedKeys = false;
    // "/" is written as "\/" unless this is set.
    bool withoutEscapingSlashes = false;
};

// Parsing and printing of JSON text with the platform's rules: strict RFC 8259 (no comments, no
// trailing commas, no NaN), strings must be valid UTF-8, a UTF-8 byte order mark is skipped.
// Printing: control characters as \b \f \n \r \t or \u00xx, other text unescaped; integers in
// decimal, doubles in their shortest round-trip form without a trailing ".0" ("1", "0.1",
// "1e+20"); NaN and infinities cannot be printed (InvalidValue).
class JsonSerialization {
public:
    // How deep arrays and objects may nest in JSON text the app reads (the limit of everything it
    // reads and keeps, NestingLimit.h); deeper text is refused before it is parsed, so that
    // printing, converting or destroying a value never recurses further than this.
    static constexpr int maxNestingDepth = foundation::maxNestingDepth;
    // Whether `text` nests arrays and objects at most maxNestingDepth deep (brackets inside
    // strings do not count). Every reader of outside JSON checks this before parsing.
    static bool nestingWithinLimit(std::string_view text);

    static JsonResult<JsonValue> jsonObject(std::string_view text, JsonReadingOptions options = {});
    static JsonResult<JsonValue> jsonObject(std::span<const std::uint8_t> bytes,
                                            JsonReadingOptions options = {});

    static JsonResult<std::string> data(const JsonValue& value, JsonWritingOptions options = {});
};

}  // namespace platform::foundation
