#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::localization {

// One strings table: the `"key" = "value";` pairs of a Localizable.strings file (UTF-8, with
// optional byte-order mark; comments /* */ and //; escapes \" \\ \n \r \t \uXXXX \UXXXX; bare
// words of letters, digits and _$+/:.- where a quoted string may stand). A key that appears twice
// keeps its last value.
class StringsTable {
public:
    // Parses text; on failure gives nothing and fills `error` with the line and what was wrong.
    static std::optional<StringsTable> parse(std::string_view text, std::string* error = nullptr);
    // Reads and parses a file; a missing or unreadable file gives nothing.
    static std::optional<StringsTable> load(const std::string& path, std::string* error = nullptr);

    std::optional<std::string> value(const std::string& key) const;
    const std::map<std::string, std::string>& entries() const { return entries_; }

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace platform::localization
