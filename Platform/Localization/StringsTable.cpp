/*
 * Parses the text of a .strings file into a key-to-value map of entries shaped key = value; where
 * each side is a quoted string with escapes or a bare run of letters, digits and a few punctuation
 * marks, with whitespace and line or block comments between parts. Parser walks a string_view with
 * one position and keeps the first failure, reported with its line. StringsTable::parse runs it,
 * and load reads the whole file before parsing. A later duplicate key replaces the earlier value.
 */
#include "Platform/Localization/StringsTable.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform::localization {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {
        // A UTF-8 byte order mark at the start is skipped rather than read as text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
    }

    // Each turn reads one entry, with spaces and comments allowed between its parts; reaching the
    // end between entries is success, anywhere else failure.
    bool run(std::map<std::string, std::string>& entries) {
        while (skipSpaceAndComments()) {
            if (atEnd()) {
                return true;
            }
            std::string key;
            if (!token(key)) {
                return false;
            }
            if (!skipSpaceAndComments() || !expect('=')) {
                return false;
            }
            std::string value;
            if (!skipSpaceAndComments() || !token(value)) {
                return false;
            }
            if (!skipSpaceAndComments() || !expect(';')) {
                return false;
            }
            entries[std::move(key)] = std::move(value);
        }
        // Reached only when skipSpaceAndComments fails on an unterminated comment.
        return false;
    }

    std::string error() const { return "line " + std::to_string(line()) + ": " + error_; }

private:
    bool atEnd() const { return pos_ >= text_.size(); }

    int line() const {
        int count = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            count += text_[i] == '\n' ? 1 : 0;
        }
        return count;
    }

    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // False only for an unterminated block comment.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                const std::size_t end = text_.find('\n', pos_);
                // A line comment that runs to the end of the text ends there, with no newline
                // needed.
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    return fail("unterminated comment");
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool expect(char wanted) {
        if (atEnd() || text_[pos_] != wanted) {
            return fail(std::string("expected '") + wanted + "'");
        }
        ++pos_;
        return true;
    }

    static bool isBareChar(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
               c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // A quoted token may be empty, but a bare one needs at least one character, so an entry
    // starting with "=" fails here.
    bool token(std::string& out) {
        if (atEnd()) {
            return fail("unexpected end of text");
        }
        if (text_[pos_] == '"') {
            return quoted(out);
        }
        const std::size_t start = pos_;
        while (!atEnd() && isBareChar(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return fail("expected a string");
        }
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // Encodes a code point in one to four bytes; e.g. 0xE9 gives 0xC3 0xA9.
    static void appendUTF8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case, e.g. "00e9" gives 0xE9; fewer than four left,
    // or a non-hex digit, fails.
    bool hex4(std::uint32_t& code) {
        if (pos_ + 4 > text_.size()) {
            return fail("short \\u escape");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return fail("bad \\u escape");
            }
        }
        return true;
    }

    bool unicodeEscape(std::string& out) {
        std::uint32_t code = 0;
        if (!hex4(code)) {
            return false;
        }
        // A surrogate pair (high, then low, in either escape) spells one character beyond the basic
        // plane; any other surrogate stands for no character.
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u" && text_.substr(pos_, 2) != "\\U") {
                return fail("lone surrogate");
            }
            // Skips the backslash and letter of the second escape before reading its digits.
            pos_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return fail("bad surrogate pair");
            }
            // E.g. D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return fail("lone surrogate");
        }
        appendUTF8(out, code);
        return true;
    }

    bool quoted(std::string& out) {
        ++pos_;  // opening quote
        out.clear();
        while (!atEnd()) {
            // Other bytes, raw newlines and multi-byte UTF-8 sequences included, are copied
            // unchanged.
            const char c = text_[pos_++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the string unterminated.
            if (atEnd()) {
                break;
            }
            const char e = text_[pos_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                case 'U':
                    if (!unicodeEscape(out)) {
                        return false;
                    }
                    break;
                default: out += e; break;  // \" \\ \' and any other character stand for themselves
            }
        }
        return fail("unterminated string");
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// On failure the partly filled table is discarded and only the error text reaches the caller.
std::optional<StringsTable> StringsTable::parse(std::string_view text, std::string* error) {
    StringsTable table;
    Parser parser(text);
    if (!parser.run(table.entries_)) {
        if (error != nullptr) {
            *error = parser.error();
        }
        return std::nullopt;
    }
    return table;
}

std::optional<StringsTable> StringsTable::load(const std::string& path, std::string* error) {
    // Binary mode keeps the bytes as stored, so line endings reach the parser unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    std::string parseError;
    auto table = parse(contents.str(), &parseError);
    // A read failure and a parse failure both give nullopt; only the message, with the path in
    // front, tells them apart.
    if (!table && error != nullptr) {
        *error = path + ": " + parseError;
    }
    return table;
}

// An entry with an empty value is found and returned as empty, not as missing.
std::optional<std::string> StringsTable::value(const std::string& key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace platform::localization
