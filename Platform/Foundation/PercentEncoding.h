#pragma once

#include "Platform/Foundation/CharacterSet.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// Every byte of `text` that is not in `allowed` becomes "%XX" (upper-case hexadecimal) of its
// UTF-8 bytes; "%" itself is encoded unless allowed. Empty when `text` is not valid UTF-8 (the
// platform's failure case: text it cannot convert).
std::optional<std::string> addingPercentEncoding(std::string_view text, const CharacterSet& allowed);

// The same byte by byte, whatever the bytes are (for texts that need not be UTF-8).
std::string percentEncodedBytes(std::string_view text, const CharacterSet& allowed);

// Strict decoding: every "%" must be followed by two hexadecimal digits (either case), and the
// decoded bytes must be valid UTF-8; otherwise empty. "+" stays "+".
std::optional<std::string> removingPercentEncoding(std::string_view text);

}  // namespace platform::foundation
