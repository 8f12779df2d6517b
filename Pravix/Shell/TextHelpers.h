#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/JsonSerialization.h"

namespace pravix {

// A JSON object: text keys to JSON values (text, numbers, Booleans, null, arrays, objects).
// What jsonDictionary returns is always an object.
using JSONDictionary = platform::foundation::JsonValue;

// A display text in the selected app language: every "&quot" removed, looked up in the language's
// strings table, then percent-decoded; the stripped, untranslated text when decoding fails.
std::string localizedText(std::string_view text);

// The payload of a page-command URL: the text between the first and the second occurrence of
// `separator` (to the end when it occurs once), percent-decoded, as UTF-8 bytes. Empty when the
// payload does not decode, and when the separator does not occur at all. Prints
// "decodedDataString: " and the decoded text.
std::vector<std::uint8_t> bridgePayloadData(std::string_view separator, std::string_view url);

// JSON text (top-level scalars allowed) parsed into a dictionary; nothing, after a console line,
// when the text does not parse or its value is not an object.
std::optional<JSONDictionary> jsonDictionary(std::string_view text);

// Text made safe inside a single- or double-quoted JavaScript string literal: backslash, double
// quote, single quote, line feed, carriage return and tab are escaped, in that order.
std::string javaScriptEscaped(std::string_view text);

}  // namespace pravix
