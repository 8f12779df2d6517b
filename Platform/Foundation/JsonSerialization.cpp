/*
 * Reads JSON text into a JsonValue and prints a JsonValue back as text. Reading first rejects
 * empty text and text nested deeper than maxNestingDepth with a cheap bracket scan. It then lets
 * nlohmann parse the text and turns any parse exception into a DataCorrupted error whose detail
 * has the library's bracketed prefix cut off. Printing runs a Printer that walks the value
 * recursively and appends to one string. The Printer stops at the first value it cannot write, and
 * the caller then drops the partial text and returns only the error.
 */
#include "Platform/Foundation/JsonSerialization.h"

#include "Platform/Foundation/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::foundation {

namespace {

// Cuts everything up to and including the first "] " when the message begins with "["; a message
// without that shape is returned whole.
std::string withoutExceptionPrefix(const std::string& what) {
    // nlohmann messages start with "[json.exception.parse_error.101] ".
    if (!what.empty() && what.front() == '[') {
        auto close = what.find("] ");
        if (close != std::string::npos) {
            return what.substr(close + 2);
        }
    }
    return what;
}

// Both error builders leave the middle field (the empty braces) unset and keep only the kind and
// the detail text.
JsonError corrupted(std::string detail) {
    return JsonError{JsonError::Kind::DataCorrupted, {}, std::move(detail)};
}

JsonError invalidValue(std::string detail) {
    return JsonError{JsonError::Kind::InvalidValue, {}, std::move(detail)};
}

// The platform prints doubles in their shortest round-trip form, plain between 1e-4 and 2^54 and
// in exponent form outside, and drops a trailing ".0".
void appendDouble(std::string& out, double value) {
    char buffer[64];
    double magnitude = std::fabs(value);
    // Zero stays plain ("0") because the test needs a nonzero magnitude; e.g. 1e20 is above 2^54
    // and becomes "1e+20", while 0.5 stays plain.
    bool exponent = magnitude != 0 && (magnitude < 1e-4 || magnitude >= 0x1p54);
    // Passing a format but no precision asks for the shortest text that reads back as the same
    // double, so 1.0 prints as "1" and 0.1 as "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                exponent ? std::chars_format::scientific : std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// Whether a byte of a string is written as itself.
constexpr bool plainByte(unsigned char c, bool escapeSlashes) {
    // Control bytes below 0x20, the quote and the backslash always need escaping, and the slash
    // needs it only when slashes are escaped. Bytes of 0x80 and above pass through, since the
    // string was already checked to be UTF-8.
    return c >= 0x20 && c != '"' && c != '\\' && (c != '/' || !escapeSlashes);
}

class Printer {
public:
    explicit Printer(const JsonWritingOptions& options) : options_(options) {}

    // Appends one value to out_ and returns the first error met; `level` is the nesting depth used
    // for pretty-printed indentation. On error, out_ is left holding a partial text.
    std::optional<JsonError> print(const JsonValue& value, int level) {
        switch (value.type()) {
            case JsonValue::value_t::null:
                out_ += "null";
                return std::nullopt;
            case JsonValue::value_t::boolean:
                out_ += value.get<bool>() ? "true" : "false";
                return std::nullopt;
            case JsonValue::value_t::number_integer:
                // Signed and unsigned integers print as exact decimal, never through a double.
                out_ += std::to_string(value.get<std::int64_t>());
                return std::nullopt;
            case JsonValue::value_t::number_unsigned:
                out_ += std::to_string(value.get<std::uint64_t>());
                return std::nullopt;
            case JsonValue::value_t::number_float: {
                double number = value.get<double>();
                if (!std::isfinite(number)) {
                    // NaN and infinities have no JSON form, so they stop the whole print.
                    return invalidValue("Invalid number value (infinite or NaN) in JSON write.");
                }
                appendDouble(out_, number);
                return std::nullopt;
            }
            case JsonValue::value_t::string:
                return printString(value.get_ref<const std::string&>());
            case JsonValue::value_t::array:
                return printArray(value, level);
            case JsonValue::value_t::object:
                return printObject(value, level);
            // Binary and discarded values are not JSON text, so they fall through to the
            // InvalidValue error below.
            case JsonValue::value_t::binary:
            case JsonValue::value_t::discarded:
                break;
        }
        return invalidValue("Invalid type in JSON write.");
    }

    // Moves the text out; call it once, after a successful print.
    std::string take() { return std::move(out_); }

private:
    // Starts a new line indented two spaces per level; it is used before a closing bracket or
    // brace.
    void newline(int level) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    std::optional<JsonError> printString(const std::string& text) {
        // The whole string is checked before anything is appended, so an invalid string writes no
        // part of itself.
        if (!isValidUtf8(text)) {
            return invalidValue("Unable to encode a string that is not valid UTF-8.");
        }
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        const bool escapeSlashes = !options_.withoutEscapingSlashes;
        const char* const end = text.data() + text.size();
        // Each pass copies the longest run of plain bytes at once, then escapes the single byte
        // that stopped it. E.g. for a"b it copies "a", writes \" and resumes at "b".
        for (const char* run = text.data(); run != end;) {
            // Plain bytes go in as one run; the byte that ends it is escaped.
            const char* stop = run;
            while (stop != end && plainByte(static_cast<unsigned char>(*stop), escapeSlashes)) {
                ++stop;
            }
            out_.append(run, stop);
            if (stop == end) {
                break;
            }
            const char c = *stop;
            run = stop + 1;
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '/': out_ += options_.withoutEscapingSlashes ? "/" : "\\/"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        out_ += "\\u00";
                        out_ += hex[static_cast<unsigned char>(c) >> 4];
                        out_ += hex[static_cast<unsigned char>(c) & 0xF];
                    } else {
                        out_ += c;
                    }
            }
        }
        out_ += '"';
        return std::nullopt;
    }

    std::optional<JsonError> printArray(const JsonValue& array, int level) {
        out_ += '[';
        // In pretty form every element, and the closing bracket, sits on its own line, so an empty
        // array still gets both the opening and the closing newline.
        if (options_.prettyPrinted) {
            out_ += '\n';
        }
        bool first = true;
        for (const auto& element : array) {
            if (!first) {
                out_ += options_.prettyPrinted ? ",\n" : ",";
            }
            first = false;
            if (options_.prettyPrinted) {
                out_.append(static_cast<std::size_t>(level + 1) * 2, ' ');
            }
            // Elements are printed one level deeper than the array itself.
            if (auto error = print(element, level + 1)) {
                return error;
            }
        }
        if (options_.prettyPrinted) {
            newline(level);
        }
        out_ += ']';
        return std::nullopt;
    }

    std::optional<JsonError> printObject(const JsonValue& object, int level) {
        // Without sorting, members keep insertion order: the ordered object's storage goes
        // straight to printMembers, whose elements expose the key and the value as first and
        // second.
        if (!options_.sortedKeys) {
            // An ordered object is a vector of its members already.
            return printMembers(object.get_ref<const JsonValue::object_t&>(), level);
        }
        // Sorting collects pointers to each key and value instead of copying them; they stay valid
        // because the object is not changed during the print.
        std::vector<std::pair<const std::string*, const JsonValue*>> members;
        members.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it) {
            members.emplace_back(&it.key(), &it.value());
        }
        // std::string's operator< orders keys by byte value; stable_sort keeps equal keys, if any,
        // in their stored order.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return *a.first < *b.first; });
        return printMembers(members, level);
    }

    template <class Members>
    std::optional<JsonError> printMembers(const Members& members, int level) {
        out_ += '{';
        if (options_.prettyPrinted) {
            out_ += '\n';
        }
        bool first = true;
        for (const auto& member : members) {
            if (!first) {
                out_ += options_.prettyPrinted ? ",\n" : ",";
            }
            first = false;
            if (options_.prettyPrinted) {
                out_.append(static_cast<std::size_t>(level + 1) * 2, ' ');
            }
            // Keys go through the same UTF-8 check and escaping as string values.
            if (auto error = printString(deref(member.first))) {
                return error;
            }
            out_ += options_.prettyPrinted ? " : " : ":";
            if (auto error = print(deref(member.second), level + 1)) {
                return error;
            }
        }
        if (options_.prettyPrinted) {
            newline(level);
        }
        out_ += '}';
        return std::nullopt;
    }

    // The reference overload serves stored pairs and the pointer overload serves the sorted list;
    // overload resolution picks one by the member's type.
    template <class T>
    static const T& deref(const T& value) {
        return value;
    }
    template <class T>
    static const T& deref(const T* value) {
        return *value;
    }

    // Held by reference, so the options given to the constructor must outlive the Printer.
    const JsonWritingOptions& options_;
    std::string out_;
};

}  // namespace

// Scans the raw text once without parsing and counts open brackets outside strings. A backslash
// inside a string skips the next character, so an escaped quote does not end the string. E.g.
// "[[1]]" reaches depth 2, while ["[[["] reaches only 1. The scan returns false as soon as the
// depth passes the limit.
bool JsonSerialization::nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNestingDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

JsonResult<JsonValue> JsonSerialization::jsonObject(std::string_view text, JsonReadingOptions options) {
    // Empty input gets its own message instead of the parser's end-of-input error.
    if (text.empty()) {
        return corrupted("Unable to parse empty data.");
    }
    // The depth check runs before parsing, so the recursive parser never sees text deeper than the
    // limit.
    if (!nestingWithinLimit(text)) {
        return corrupted("Too many nested arrays or dictionaries.");
    }
    JsonValue value;
    try {
        value = JsonValue::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        // Only the library's exceptions are caught; the message keeps the parser's own wording
        // once its prefix is cut.
        return corrupted(withoutExceptionPrefix(error.what()));
    }
    // A top-level scalar such as "42" parses fine but is refused unless fragments are allowed.
    if (!options.fragmentsAllowed && !value.is_array() && !value.is_object()) {
        return corrupted("JSON text did not start with array or object and option to allow fragments not set.");
    }
    return value;
}

JsonResult<JsonValue> JsonSerialization::jsonObject(std::span<const std::uint8_t> bytes, JsonReadingOptions options) {
    // The bytes are viewed as characters without copying, so they go through exactly the same
    // checks as text.
    return jsonObject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options);
}

JsonResult<std::string> JsonSerialization::data(const JsonValue& value, JsonWritingOptions options) {
    Printer printer(options);
    // The printer's partial output is discarded when any value fails.
    if (auto error = printer.print(value, 0)) {
        return *error;
    }
    return printer.take();
}

}  // namespace platform::foundation
