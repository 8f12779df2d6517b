/*
 * Looks up members under the key strategy, builds the shared error texts, and range-checks every
 * integral member. With snake-case conversion, the constructor converts each of the object's keys
 * once into a map from converted name to real key, so lookups convert nothing. decodeInteger fills
 * both a signed and an unsigned reading, and the template caller takes the one that matches its
 * type.
 */
#include "Platform/Foundation/JsonReader.h"

#include "Platform/Foundation/JsonKeyConversion.h"

#include <bit>
#include <cmath>

namespace platform::foundation {

JsonReader::JsonReader(const JsonValue& object, JsonCodingState& state, JsonKeyDecodingStrategy strategy)
    : object_(object), state_(state), strategy_(strategy) {
    if (strategy_ == JsonKeyDecodingStrategy::ConvertFromSnakeCase) {
        for (const auto& item : object_.items()) {
            // emplace never overwrites, so when two object keys convert to the same name ("a_b"
            // and "aB" both give "aB"), the first in the object's iteration is kept.
            convertedKeys_.emplace(convertFromSnakeCase(item.key()), item.key());
        }
    }
}

const JsonValue* JsonReader::member(std::string_view key) const {
    std::string objectKey(key);
    // With conversion, the record's key is matched only against converted names: a record asking
    // for "device_id" finds nothing, because the object's "device_id" is stored as "deviceId".
    if (strategy_ == JsonKeyDecodingStrategy::ConvertFromSnakeCase) {
        auto converted = convertedKeys_.find(key);
        if (converted == convertedKeys_.end()) {
            return nullptr;
        }
        objectKey = converted->second;
    }
    auto found = object_.find(objectKey);
    return found == object_.end() ? nullptr : &*found;
}

bool JsonReader::contains(std::string_view key) const {
    const JsonValue* json = member(key);
    // Null counts as absent, matching how optional and withDefault treat it.
    return json != nullptr && !json->is_null();
}

void JsonReader::fail(std::string debugDescription) {
    // A record's own check always fails as DataCorrupted, at the current path.
    state_.fail(JsonError::Kind::DataCorrupted, std::move(debugDescription));
}

namespace json_detail {

std::string jsonTypeName(const JsonValue& json) {
    if (json.is_null()) return "null";
    if (json.is_boolean()) return "a bool";
    if (json.is_number()) return "a number";
    if (json.is_string()) return "a string";
    if (json.is_array()) return "an array";
    return "a dictionary";
}

void failTypeMismatch(JsonCodingState& state, const char* expected, const JsonValue& found) {
    state.fail(JsonError::Kind::TypeMismatch,
               std::string("Expected to decode ") + expected + " but found " + jsonTypeName(found) + " instead.");
}

void failValueNotFound(JsonCodingState& state, const char* expected) {
    state.fail(JsonError::Kind::ValueNotFound, std::string("Expected ") + expected + " value but found null instead.");
}

bool decodeInteger(const JsonValue& json, std::int64_t min, std::uint64_t max, const char* typeName,
                   std::int64_t& outSigned, std::uint64_t& outUnsigned, JsonCodingState& state) {
    if (!json.is_number()) {
        failTypeMismatch(state, typeName, json);
        return false;
    }
    bool fits = false;
    // Three branches, by how the number was stored: unsigned integer, signed integer, or floating
    // point (fraction or exponent).
    if (json.is_number_unsigned()) {
        std::uint64_t value = json.get<std::uint64_t>();
        fits = value <= max;
        outUnsigned = value;
        outSigned = static_cast<std::int64_t>(value);
    } else if (json.is_number_integer()) {
        std::int64_t value = json.get<std::int64_t>();
        // A negative value skips the comparison with max, which would otherwise convert it to a
        // huge unsigned number. Int8 given -5 fits; UInt8 given -1 fails -1 >= 0.
        fits = value >= min && (value < 0 || static_cast<std::uint64_t>(value) <= max);
        outSigned = value;
        outUnsigned = static_cast<std::uint64_t>(value);
    } else {
        // A float text with an exact integer value (5.0, 1e2) is taken, as the platform does, but
        // only where doubles are exact: a text beyond 2^53 may have been rounded into range
        // (-9223372036854775809 reads as -2^63).
        double value = json.get<double>();
        // max + 1 is a power of two for every integer type, and exact as a double.
        double upper = std::ldexp(1.0, std::bit_width(max));
        // 5.5 fails trunc, and 1e300 fails the 2^53 bound even where the type could hold it.
        fits = std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 0x1p53 &&
               value >= static_cast<double>(min) && value < upper;
        if (fits) {
            // A negative goes through int64 first, because converting a negative double straight
            // to uint64 is undefined; the unsigned reading is then the two's-complement bits.
            if (value < 0) {
                outSigned = static_cast<std::int64_t>(value);
                outUnsigned = static_cast<std::uint64_t>(outSigned);
            } else {
                outUnsigned = static_cast<std::uint64_t>(value);
                outSigned = static_cast<std::int64_t>(outUnsigned);
            }
        }
    }
    if (!fits) {
        // dump() gives the number as the JSON library prints it, e.g. "Parsed JSON number <5.5>
        // does not fit in Int32.".
        state.fail(JsonError::Kind::DataCorrupted,
                   "Parsed JSON number <" + json.dump() + "> does not fit in " + typeName + ".");
    }
    return fits;
}

}  // namespace json_detail

}  // namespace platform::foundation
