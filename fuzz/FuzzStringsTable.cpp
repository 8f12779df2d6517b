// Strings tables: any text either parses or names the line it failed on; what parses from UTF-8
// text is UTF-8 (escapes never make a character that does not exist); and a table written back
// out in the file format parses to the same pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Foundation/Utf8.h"
#include "Platform/Localization/StringsTable.h"
#include "fuzz/FuzzProperty.h"

using platform::localization::StringsTable;

namespace {

std::string quoted(const std::string& text, bool escapeBreaks) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (escapeBreaks && c == '\n') {
            out += "\\n";
        } else if (escapeBreaks && c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string written(const StringsTable& table, bool escapeBreaks) {
    std::string text = escapeBreaks ? "\xEF\xBB\xBF/* written back */\n" : "";
    for (const auto& [key, value] : table.entries()) {
        text += quoted(key, escapeBreaks) + " = " + quoted(value, escapeBreaks) + ";\n";
    }
    return text;
}

int lineCount(std::string_view text) {
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = StringsTable::parse(text, &error);
    if (!table) {
        FUZZ_REQUIRE(error.rfind("line ", 0) == 0);
        const int line = std::stoi(error.substr(5));
        FUZZ_REQUIRE(line >= 1 && line <= lineCount(text));
        return 0;
    }
    if (platform::foundation::isValidUtf8(text)) {
        for (const auto& [key, value] : table->entries()) {
            FUZZ_REQUIRE(platform::foundation::isValidUtf8(key));
            FUZZ_REQUIRE(platform::foundation::isValidUtf8(value));
        }
    }
    for (bool escapeBreaks : {false, true}) {
        const auto again = StringsTable::parse(written(*table, escapeBreaks));
        FUZZ_REQUIRE(again.has_value());
        FUZZ_REQUIRE(again->entries() == table->entries());
    }
    for (const auto& [key, value] : table->entries()) {
        FUZZ_REQUIRE(table->value(key) == value);
    }
    return 0;
}
