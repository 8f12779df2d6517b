#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// The text in upper case by the Unicode case mappings, independent of the locale ("ß" becomes
// "SS", "é" becomes "É"). Text that is not valid UTF-8 comes back unchanged.
std::string uppercased(std::string_view text);

}  // namespace platform::foundation
