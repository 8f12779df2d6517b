/*
 * Converts document fields to and from JSON object text for the stores. Encoding walks values
 * recursively and refuses bytes, non-finite numbers, bad text and nesting past the limit. Decoding
 * streams through nlohmann's SAX parser with an explicit stack of open containers.
 * comparableEntries and comparedValue build matching type-and-text pairs from stored JSON and from
 * a query value, so equality becomes a string comparison.
 */
#include "Platform/Firebase/FieldCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/Utf8.h"

namespace platform::firebase::fieldCoding {

namespace {

using Json = nlohmann::json;
using platform::foundation::PropertyList;

FirestoreError invalid(std::string message) { return {FirestoreError::Code::invalidArgument, std::move(message)}; }

std::string tooDeep() {
    return "fields may nest at most " + std::to_string(platform::foundation::maxNestingDepth) + " deep";
}

// Text is storable when it has no NUL byte and is valid UTF-8. isFieldName also requires a field
// name to be non-empty.
bool isStorableText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && platform::foundation::isValidUtf8(text);
}

// `depth`: how many arrays and maps hold the value.
std::optional<FirestoreError> toJson(const PropertyList& value, Json& out, int depth) {
    // An array or map is refused once depth reaches the limit. encode starts the document map at
    // 0, so the limit counts it: with a limit of 3, a document holding a map holding an array of
    // scalars passes, but a fourth container fails.
    const auto nested = [depth] { return depth >= platform::foundation::maxNestingDepth; };
    switch (value.kind()) {
        case PropertyList::Kind::String:
            if (!isStorableText(*value.stringIf())) {
                return invalid("field texts must be UTF-8 without NUL characters");
            }
            out = *value.stringIf();
            return std::nullopt;
        case PropertyList::Kind::Integer:
            out = *value.asInteger();
            return std::nullopt;
        case PropertyList::Kind::Double:
            out = *value.asDouble();
            if (!std::isfinite(*value.asDouble())) {
                return invalid("field numbers must be finite");
            }
            return std::nullopt;
        case PropertyList::Kind::Bool:
            out = *value.asBool();
            return std::nullopt;
        case PropertyList::Kind::Data:
            return invalid("byte values are not kept by this database");
        case PropertyList::Kind::Array:
            if (nested()) {
                return invalid(tooDeep());
            }
            out = Json::array();
            for (const auto& item : *value.arrayIf()) {
                Json element;
                // The first error found stops the walk and is passed up unchanged.
                if (auto error = toJson(item, element, depth + 1)) {
                    return error;
                }
                out.push_back(std::move(element));
            }
            return std::nullopt;
        case PropertyList::Kind::Dictionary:
            if (nested()) {
                return invalid(tooDeep());
            }
            out = Json::object();
            for (const auto& [name, item] : *value.dictionaryIf()) {
                // Names are checked at every level, the document's top-level fields included.
                if (!isFieldName(name)) {
                    return invalid("field names must be non-empty UTF-8 without NUL characters");
                }
                Json element;
                if (auto error = toJson(item, element, depth + 1)) {
                    return error;
                }
                out[name] = std::move(element);
            }
            return std::nullopt;
    }
    return invalid("unknown value");
}

// Builds the fields while the text is read, with no recursion and no value deeper than the
// nesting limit. Refuses what it could not give back exactly: a number that fits no 64-bit
// integer or double, and null or byte values, which are never written.
class FieldsReader {
public:
    // A false return from any handler makes sax_parse stop and return false, so a single null
    // refuses the whole text.
    bool null() { return false; }
    bool boolean(bool value) { return add(PropertyList(value)); }
    bool number_integer(std::int64_t value) { return add(PropertyList(value)); }
    // Non-negative integers arrive here. Those above INT64_MAX, such as 9223372036854775808, have
    // no PropertyList integer form.
    bool number_unsigned(std::uint64_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return false;
        }
        return add(PropertyList(static_cast<std::int64_t>(value)));
    }
    bool number_float(double value, const std::string& text) {
        // An integer too large for 64 bits arrives here too; as a double it would lose digits.
        if (text.find_first_of(".eE") == std::string::npos || !std::isfinite(value)) {
            // For example, 18446744073709551616 has no ".", "e" or "E" and is refused, while 1.5
            // and 1e3 are kept as doubles.
            return false;
        }
        return add(PropertyList(value));
    }
    bool string(std::string& value) { return add(PropertyList(std::move(value))); }
    bool binary(Json::binary_t& /*value*/) { return false; }
    bool start_object(std::size_t /*elements*/) { return open(false); }
    bool key(std::string& name) {
        // Keys arrive only inside an object, so the back of the stack is that object. The name
        // waits there until its value is added.
        open_.back().name = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*elements*/) { return open(true); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) {
        return false;
    }

    std::optional<PropertyList>& result() { return result_; }

private:
    // One open array or object. Only the member that matches isArray gets filled.
    struct Container {
        bool isArray;
        PropertyList::Array items;
        PropertyList::Dictionary entries;
        std::string name;  // of the entry being read
    };

    bool open(bool isArray) {
        // The stack counts the outer object too, as encode's depth does. Once the limit is
        // reached, one more container stops the parse.
        if (open_.size() >= static_cast<std::size_t>(platform::foundation::maxNestingDepth)) {
            return false;
        }
        open_.push_back({isArray, {}, {}, {}});
        return true;
    }
    bool close() {
        // The finished container is popped first, so add puts it into its parent, or into result_
        // when it was the outermost.
        Container done = std::move(open_.back());
        open_.pop_back();
        return add(done.isArray ? PropertyList(std::move(done.items)) : PropertyList(std::move(done.entries)));
    }
    bool add(PropertyList value) {
        if (open_.empty()) {
            result_ = std::move(value);
        } else if (open_.back().isArray) {
            open_.back().items.push_back(std::move(value));
        } else {
            // A repeated name keeps its last value, as JSON readers commonly do.
            open_.back().entries.insert_or_assign(open_.back().name, std::move(value));
        }
        return true;
    }

    std::vector<Container> open_;
    std::optional<PropertyList> result_;
};

}  // namespace

bool isFieldName(std::string_view name) { return !name.empty() && isStorableText(name); }

// The document map is wrapped and walked at depth 0, so its own names and values get the same
// checks as nested ones.
std::variant<std::string, FirestoreError> encode(const DocumentData& data) {
    Json object;
    if (auto error = toJson(PropertyList(data), object, 0)) {
        return *error;
    }
    return object.dump();
}

std::optional<DocumentData> decode(std::string_view json) {
    FieldsReader reader;
    // Text that fails to parse, or whose top value is not an object (such as [1] or 5), decodes to
    // nothing.
    if (!Json::sax_parse(json.begin(), json.end(), &reader) || !reader.result() || !reader.result()->dictionaryIf()) {
        return std::nullopt;
    }
    return *reader.result()->dictionaryIf();
}

std::optional<std::vector<std::pair<std::string, ComparedValue>>> comparableEntries(std::string_view json) {
    // With exceptions off, bad text parses to a discarded value, which is not an object, so it
    // gives nullopt.
    const Json object = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, ComparedValue>> entries;
    // Only top-level strings, integers and booleans are kept. Doubles, nulls, arrays and maps are
    // skipped, since comparedValue accepts no such value.
    for (const auto& [name, value] : object.items()) {
        if (value.is_string()) {
            entries.push_back({name, {"string", value.get<std::string>()}});
        } else if (value.is_number_integer()) {
            // dump writes an integer in decimal, as std::to_string does in comparedValue, so 42
            // gives "42" on both sides.
            entries.push_back({name, {"number", value.dump()}});
        } else if (value.is_boolean()) {
            entries.push_back({name, {"boolean", value.dump()}});
        }
    }
    return entries;
}

std::variant<ComparedValue, FirestoreError> comparedValue(const PropertyList& value) {
    switch (value.kind()) {
        case PropertyList::Kind::String:
            if (!isStorableText(*value.stringIf())) {
                return invalid("query texts must be UTF-8 without NUL characters");
            }
            // The text is kept raw, not JSON-quoted, like the stored side's
            // value.get<std::string>().
            return ComparedValue{"string", *value.stringIf()};
        case PropertyList::Kind::Integer:
            return ComparedValue{"number", std::to_string(*value.asInteger())};
        case PropertyList::Kind::Bool:
            return ComparedValue{"boolean", *value.asBool() ? "true" : "false"};
        // Doubles are refused too, even whole ones such as 2.0.
        default:
            return invalid("an equality query compares with a text, an integer or a boolean");
    }
}

}  // namespace platform::firebase::fieldCoding
