#pragma once

#include <string_view>

namespace platform::foundation {

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
// A NUL byte is a valid character.
bool isValidUtf8(std::string_view bytes);

}  // namespace platform::foundation
