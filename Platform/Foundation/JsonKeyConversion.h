#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// The platform's snake-case key strategy. Letters are ASCII; other characters are neither upper
// nor lower case and never start a word.
//
// To snake case: lower-cases every capital and puts "_" before it when it follows anything but a
// capital (not at the start), and before the last capital of a run that a lower-case letter
// follows: "deviceId" -> "device_id", "myURLProperty" -> "my_url_property", "URLProperty" ->
// "url_property", "ABC" -> "abc", "version2Name" -> "version2_name".
std::string convertToSnakeCase(std::string_view key);

// From snake case: leading and trailing "_" are kept; the rest is split at "_" (empty pieces
// dropped); a key without inner "_" stays as it is; otherwise the first piece is lower-cased and
// every following piece capitalised (first letter upper, the rest lower) and all are joined:
// "device_id" -> "deviceId", "_image_url_" -> "_imageUrl_", "a__b" -> "aB".
std::string convertFromSnakeCase(std::string_view key);

}  // namespace platform::foundation
