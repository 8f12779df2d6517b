#pragma once

#include "Platform/Foundation/JsonCoding.h"
#include "Platform/Foundation/Utf8.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::foundation {

class JsonWriter;

// A record that can be encoded declares
//   void encode(JsonWriter& writer) const { writer.field("id", id); writer.field("note", note); }
// Members are written in the order of the calls.
template <class T>
concept JsonEncodableRecord = requires(const T& value, JsonWriter& writer) { value.encode(writer); };

// Writes the members of one JSON object for a record's encode function. Key strategy and errors
// come from the JsonEncoder that runs it.
class JsonWriter {
public:
    JsonWriter(JsonValue& object, JsonCodingState& state, JsonKeyEncodingStrategy strategy)
        : object_(object), state_(state), strategy_(strategy) {}

    // Writes one member. Types: bool, integers, float/double, std::string, JsonValue, records,
    // JsonCoding leaves (Date), and std::vector / std::shared_ptr / std::optional of those.
    // An empty std::optional member is omitted; an empty optional inside an array is null.
    template <class T>
    void field(std::string_view key, const T& value);

    bool ok() const { return state_.ok(); }
    JsonCodingState& state() { return state_; }
    JsonKeyEncodingStrategy strategy() const { return strategy_; }

private:
    std::string codingKey(std::string_view key) const;

    JsonValue& object_;
    JsonCodingState& state_;
    JsonKeyEncodingStrategy strategy_;
};

namespace json_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

const char* nonFiniteName(double value);

// Encodes one value into `out`; false (with the error in `state`) when it cannot be.
template <class T>
bool encodeValue(const T& value, JsonValue& out, JsonCodingState& state, JsonKeyEncodingStrategy strategy) {
    if (!state.ok()) {
        return false;
    }
    if constexpr (std::is_same_v<T, bool>) {
        out = value;
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<std::int64_t>(value);
        } else {
            out = static_cast<std::uint64_t>(value);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            state.fail(JsonError::Kind::InvalidValue,
                       std::string("Unable to encode ") + nonFiniteName(static_cast<double>(value)) +
                           " directly in JSON.");
            return false;
        }
        out = static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!isValidUtf8(value)) {
            state.fail(JsonError::Kind::InvalidValue, "Unable to encode a string that is not valid UTF-8.");
            return false;
        }
        out = value;
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        out = value;
    } else if constexpr (IsOptional<T>::value) {
        if (!value) {
            out = nullptr;
            return true;
        }
        return encodeValue(*value, out, state, strategy);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!value) {
            out = nullptr;
            return true;
        }
        return encodeValue(*value, out, state, strategy);
    } else if constexpr (IsVector<T>::value) {
        out = JsonValue::array();
        std::size_t index = 0;
        for (const auto& element : value) {
            JsonValue item;
            state.pushIndex(index++);
            bool done = encodeValue(element, item, state, strategy);
            state.pop();
            if (!done) {
                return false;
            }
            out.push_back(std::move(item));
        }
    } else if constexpr (JsonLeafCodable<T>) {
        std::string why;
        if (!JsonCoding<T>::encode(value, out, why)) {
            state.fail(JsonError::Kind::InvalidValue, why);
            return false;
        }
    } else if constexpr (JsonEncodableRecord<T>) {
        out = JsonValue::object();
        JsonWriter writer(out, state, strategy);
        value.encode(writer);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON encoding");
    }
    return state.ok();
}

}  // namespace json_detail

template <class T>
void JsonWriter::field(std::string_view key, const T& value) {
    if (!state_.ok()) {
        return;
    }
    if constexpr (json_detail::IsOptional<T>::value) {
        if (!value) {
            return;
        }
    }
    state_.pushKey(key);
    JsonValue member;
    bool done = json_detail::encodeValue(value, member, state_, strategy_);
    state_.pop();
    if (done) {
        object_[codingKey(key)] = std::move(member);
    }
}

}  // namespace platform::foundation
