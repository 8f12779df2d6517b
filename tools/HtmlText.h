#pragma once

#include <string>

namespace tools {

// `text` safe inside HTML text and quoted attribute values (& < > " ' escaped).
std::string htmlEscaped(const std::string& text);

}  // namespace tools
