/*
 * Renders document fields as one line of text. dictionaryDescription walks the map in name order,
 * and describe formats each value by its kind, recursing through arrays and nested maps.
 */
#include "Platform/Firebase/DocumentData.h"

#include <charconv>

namespace platform::firebase {

namespace {

using platform::foundation::PropertyList;

// Backslash-escapes quotes and backslashes, so a"b becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string describe(const PropertyList& value) {
    switch (value.kind()) {
        case PropertyList::Kind::String:
            return quoted(*value.stringIf());
        case PropertyList::Kind::Integer:
            return std::to_string(*value.asInteger());
        case PropertyList::Kind::Double: {
            char buffer[32];
            // to_chars with no format gives the shortest text that reads back as the same double,
            // so 0.1 prints as "0.1".
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, *value.asDouble()).ptr;
            return std::string(buffer, end);
        }
        case PropertyList::Kind::Bool:
            return *value.asBool() ? "true" : "false";
        case PropertyList::Kind::Data:
            return std::to_string(value.dataIf()->size()) + " bytes";
        case PropertyList::Kind::Array: {
            std::string out = "[";
            for (const auto& item : *value.arrayIf()) {
                // Once an item follows "[" the size is above 1, so separators go only between
                // items, as in [1, "a"].
                out += (out.size() > 1 ? ", " : "") + describe(item);
            }
            return out + "]";
        }
        case PropertyList::Kind::Dictionary:
            // A nested map uses the same format as the top level, so an empty one shows as "[:]"
            // while an empty array shows as "[]".
            return dictionaryDescription(*value.dictionaryIf());
    }
    return {};
}

}  // namespace

std::string dictionaryDescription(const DocumentData& data) {
    if (data.empty()) {
        return "[:]";
    }
    std::string out = "[";
    for (const auto& [name, value] : data) {
        out += (out.size() > 1 ? ", " : "") + quoted(name) + ": " + describe(value);
    }
    return out + "]";
}

}  // namespace platform::firebase
