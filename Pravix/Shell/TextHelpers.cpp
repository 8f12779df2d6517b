/*
 * Text helpers for the page bridge and the screens. They localize display text, pull the payload
 * out of a page-command URL, parse JSON into an object and escape text for JavaScript literals.
 * localizedText reads the language switcher's current selection; the payload and JSON helpers
 * print to the console.
 */
#include "Pravix/Shell/TextHelpers.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Localization/LanguageSwitcher.h"

namespace pravix {

namespace {

// Scanning resumes after the inserted text, so a replacement that contains `from` is not replaced
// again: "\" becomes "\\" once.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

std::string localizedText(std::string_view text) {
    std::string stripped(text);
    replaceAll(stripped, "&quot", "");
    const std::string translated = platform::localization::LanguageSwitcher::shared().localizedString(stripped);
    // The table is looked up with the still-encoded text; decoding comes after the lookup.
    return platform::foundation::removingPercentEncoding(translated).value_or(stripped);
}

std::vector<std::uint8_t> bridgePayloadData(std::string_view separator, std::string_view url) {
    std::string piece;
    // An empty separator would match at position zero, so it counts as not found.
    const std::size_t first = separator.empty() ? std::string_view::npos : url.find(separator);
    if (first != std::string_view::npos) {
        const std::size_t start = first + separator.size();
        const std::size_t second = url.find(separator, start);
        const std::string_view encoded =
            url.substr(start, second == std::string_view::npos ? std::string_view::npos : second - start);
        piece = platform::foundation::removingPercentEncoding(encoded).value_or("");
    }
    platform::foundation::Console::print("decodedDataString: " + piece);
    return std::vector<std::uint8_t>(piece.begin(), piece.end());
}

std::optional<JSONDictionary> jsonDictionary(std::string_view text) {
    namespace foundation = platform::foundation;
    // Scalars parse without error here and are turned away below as "bad json" instead.
    auto parsed = foundation::JsonSerialization::jsonObject(text, foundation::JsonReadingOptions{.fragmentsAllowed = true});
    if (!parsed) {
        foundation::Console::print(parsed.error().description());
        return std::nullopt;
    }
    if (!parsed->is_object()) {
        foundation::Console::print("bad json");
        return std::nullopt;
    }
    return std::move(parsed).value();
}

std::string javaScriptEscaped(std::string_view text) {
    std::string escaped(text);
    // Backslashes are doubled first, so those added by the later steps are not doubled again.
    replaceAll(escaped, "\\", "\\\\");
    replaceAll(escaped, "\"", "\\\"");
    replaceAll(escaped, "'", "\\'");
    replaceAll(escaped, "\n", "\\n");
    replaceAll(escaped, "\r", "\\r");
    replaceAll(escaped, "\t", "\\t");
    return escaped;
}

}  // namespace pravix
