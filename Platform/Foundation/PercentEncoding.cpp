/*
 * Percent-encodes the bytes outside an allowed set and decodes %XX escapes, checking UTF-8 on the
 * text to encode and on the decoded result.
 */
#include "Platform/Foundation/PercentEncoding.h"

#include "Platform/Foundation/Utf8.h"

namespace platform::foundation {

namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> addingPercentEncoding(std::string_view text, const CharacterSet& allowed) {
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    return percentEncodedBytes(text, allowed);
}

std::string percentEncodedBytes(std::string_view text, const CharacterSet& allowed) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Each byte is tested on its own, so a multi-byte character outside the set becomes one
        // escape per byte: é becomes "%C3%A9".
        if (allowed.contains(byte)) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" needs two more characters after it, so "%4" or a final "%" fails.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // The decoded bytes are checked as a whole, so "%FF" is refused while "%C3%A9" gives é.
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace platform::foundation
