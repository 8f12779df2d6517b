#pragma once

#include "Platform/Foundation/JsonCoding.h"
#include "Platform/Foundation/JsonWriter.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::foundation {

class JsonReader;

// A record that can be decoded is default-constructible and declares
//   void decode(JsonReader& reader) {
//       reader.required("id", id);                 // missing or null fails
//       reader.optional("note", note);             // std::optional: missing or null -> empty
//       reader.withDefault("favorite", favorite, false);  // missing or null -> false
//   }
template <class T>
concept JsonDecodableRecord =
    std::default_initializable<T> && requires(T& value, JsonReader& reader) { value.decode(reader); };

// Reads the members of one JSON object for a record's decode function, with the platform
// decoder's rules: members the record does not read are ignored; a member of another JSON type
// fails (an integer never accepts "5" or 5.5, a bool never accepts 0 or 1, a double accepts
// integers); integers must fit their C++ type (int64_t: the signed 64-bit range); a number with an
// exact integer value written as 5.0 or 5e0 is accepted for an integer, as the platform does, up
// to 2^53 in magnitude (beyond that a float text may have been rounded).
class JsonReader {
public:
    JsonReader(const JsonValue& object, JsonCodingState& state, JsonKeyDecodingStrategy strategy);

    template <class T>
    void required(std::string_view key, T& out);
    template <class T>
    void optional(std::string_view key, std::optional<T>& out);
    template <class T>
    void withDefault(std::string_view key, T& out, T fallback);

    // The member is there and not null.
    bool contains(std::string_view key) const;
    // A record's own check failed (DataCorrupted with this detail).
    void fail(std::string debugDescription);
    bool ok() const { return state_.ok(); }
    JsonCodingState& state() { return state_; }
    JsonKeyDecodingStrategy strategy() const { return strategy_; }

private:
    // The member under `key` after the key strategy, or null when absent.
    const JsonValue* member(std::string_view key) const;

    const JsonValue& object_;
    JsonCodingState& state_;
    JsonKeyDecodingStrategy strategy_;
    // With ConvertFromSnakeCase: converted key -> key in the object (first one wins).
    std::map<std::string, std::string, std::less<>> convertedKeys_;
};

namespace json_detail {

void failTypeMismatch(JsonCodingState& state, const char* expected, const JsonValue& found);
void failValueNotFound(JsonCodingState& state, const char* expected);
// Reads an integer of [min, max] from a JSON number; fails as the platform does otherwise.
bool decodeInteger(const JsonValue& json, std::int64_t min, std::uint64_t max, const char* typeName,
                   std::int64_t& outSigned, std::uint64_t& outUnsigned, JsonCodingState& state);

template <class T>
constexpr const char* integerTypeName() {
    if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return "Int8";
        else if constexpr (sizeof(T) == 2) return "Int16";
        else if constexpr (sizeof(T) == 4) return "Int32";
        else return "Int64";
    } else {
        if constexpr (sizeof(T) == 1) return "UInt8";
        else if constexpr (sizeof(T) == 2) return "UInt16";
        else if constexpr (sizeof(T) == 4) return "UInt32";
        else return "UInt64";
    }
}

template <class T>
constexpr const char* typeName() {
    if constexpr (std::is_same_v<T, bool>) return "Bool";
    else if constexpr (std::is_integral_v<T>) return integerTypeName<T>();
    else if constexpr (std::is_same_v<T, float>) return "Float";
    else if constexpr (std::is_floating_point_v<T>) return "Double";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (IsVector<T>::value) return "Array<Any>";
    else if constexpr (JsonLeafCodable<T>) return "Double";
    else return "Dictionary<String, Any>";
}

template <class T>
bool decodeValue(const JsonValue& json, T& out, JsonCodingState& state, JsonKeyDecodingStrategy strategy);

// Decodes a fresh T from `json`; empty with the error in `state` when it does not decode.
template <class T>
std::optional<T> decodeNew(const JsonValue& json, JsonCodingState& state, JsonKeyDecodingStrategy strategy) {
    if constexpr (std::default_initializable<T>) {
        T value{};
        if (!decodeValue(json, value, state, strategy)) {
            return std::nullopt;
        }
        return value;
    } else if constexpr (JsonLeafCodable<T>) {
        if (!state.ok()) {
            return std::nullopt;
        }
        if (json.is_null()) {
            failValueNotFound(state, typeName<T>());
            return std::nullopt;
        }
        std::string why;
        auto value = JsonCoding<T>::decode(json, why);
        if (!value) {
            state.fail(JsonError::Kind::TypeMismatch, why);
        }
        return value;
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON decoding (records need a default constructor)");
    }
}

// Decodes `json` into `out`; false with the error in `state`. Null is accepted only by
// std::optional and JsonValue.
template <class T>
bool decodeValue(const JsonValue& json, T& out, JsonCodingState& state, JsonKeyDecodingStrategy strategy) {
    if (!state.ok()) {
        return false;
    }
    if constexpr (std::is_same_v<T, JsonValue>) {
        out = json;
    } else if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            out.reset();
            return true;
        }
        auto inner = decodeNew<typename T::value_type>(json, state, strategy);
        if (!inner) {
            return false;
        }
        out = std::move(*inner);
    } else if constexpr (IsSharedPtr<T>::value) {
        // A shared record is a reference to a value that is there: null is no record (an
        // optional reference is std::optional<std::shared_ptr<T>>).
        if (json.is_null()) {
            failValueNotFound(state, typeName<typename T::element_type>());
            return false;
        }
        auto inner = decodeNew<typename T::element_type>(json, state, strategy);
        if (!inner) {
            return false;
        }
        out = std::make_shared<typename T::element_type>(std::move(*inner));
    } else if (json.is_null()) {
        failValueNotFound(state, typeName<T>());
        return false;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            failTypeMismatch(state, "Bool", json);
            return false;
        }
        out = json.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t asSigned = 0;
        std::uint64_t asUnsigned = 0;
        if (!decodeInteger(json, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                           static_cast<std::uint64_t>(std::numeric_limits<T>::max()), integerTypeName<T>(),
                           asSigned, asUnsigned, state)) {
            return false;
        }
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<T>(asSigned);
        } else {
            out = static_cast<T>(asUnsigned);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) {
            failTypeMismatch(state, typeName<T>(), json);
            return false;
        }
        out = static_cast<T>(json.template get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            failTypeMismatch(state, "String", json);
            return false;
        }
        out = json.template get_ref<const std::string&>();
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) {
            failTypeMismatch(state, "Array<Any>", json);
            return false;
        }
        T result;
        result.reserve(json.size());
        for (std::size_t index = 0; index < json.size(); ++index) {
            state.pushIndex(index);
            auto element = decodeNew<typename T::value_type>(json[index], state, strategy);
            state.pop();
            if (!element) {
                return false;
            }
            result.push_back(std::move(*element));
        }
        out = std::move(result);
    } else if constexpr (JsonLeafCodable<T>) {
        auto value = decodeNew<T>(json, state, strategy);
        if (!value) {
            return false;
        }
        out = std::move(*value);
    } else if constexpr (JsonDecodableRecord<T>) {
        if (!json.is_object()) {
            failTypeMismatch(state, "Dictionary<String, Any>", json);
            return false;
        }
        JsonReader reader(json, state, strategy);
        out.decode(reader);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON decoding");
    }
    return state.ok();
}

}  // namespace json_detail

template <class T>
void JsonReader::required(std::string_view key, T& out) {
    if (!state_.ok()) {
        return;
    }
    const JsonValue* json = member(key);
    state_.pushKey(key);
    if (json == nullptr) {
        state_.fail(JsonError::Kind::KeyNotFound, "No value associated with key \"" + std::string(key) + "\".");
    } else {
        if (auto value = json_detail::decodeNew<T>(*json, state_, strategy_)) {
            out = std::move(*value);
        }
    }
    state_.pop();
}

template <class T>
void JsonReader::optional(std::string_view key, std::optional<T>& out) {
    if (!state_.ok()) {
        return;
    }
    const JsonValue* json = member(key);
    if (json == nullptr || json->is_null()) {
        out.reset();
        return;
    }
    state_.pushKey(key);
    if (auto value = json_detail::decodeNew<T>(*json, state_, strategy_)) {
        out = std::move(*value);
    }
    state_.pop();
}

template <class T>
void JsonReader::withDefault(std::string_view key, T& out, T fallback) {
    std::optional<T> value;
    optional(key, value);
    if (state_.ok()) {
        out = value ? std::move(*value) : std::move(fallback);
    }
}

}  // namespace platform::foundation
