#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JsonError.h"
#include "Platform/Foundation/JsonSerialization.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

enum class JsonKeyEncodingStrategy { UseDefaultKeys, ConvertToSnakeCase };
enum class JsonKeyDecodingStrategy { UseDefaultKeys, ConvertFromSnakeCase };

// Customisation point for leaf values that are not records (Date is one; see below). Specialise:
//   static bool encode(const T& value, JsonValue& out, std::string& why);
//   static std::optional<T> decode(const JsonValue& json, std::string& why);
// A false encode is an InvalidValue error, an empty decode a TypeMismatch; `why` is the detail.
// Leaf types need no default constructor.
template <class T>
struct JsonCoding;

template <class T>
concept JsonLeafCodable = requires(const T& value, const JsonValue& json, JsonValue& outJson, std::string& why) {
    { JsonCoding<T>::encode(value, outJson, why) } -> std::same_as<bool>;
    { JsonCoding<T>::decode(json, why) } -> std::same_as<std::optional<T>>;
};

// Dates travel as seconds since 2001-01-01 00:00:00 UTC in a JSON number (the platform's default
// date strategy); decoding accepts any number.
template <>
struct JsonCoding<Date> {
    static bool encode(const Date& date, JsonValue& out, std::string& why);
    static std::optional<Date> decode(const JsonValue& json, std::string& why);
};

namespace json_detail {
// "a number", "a string", "null"... for error details.
std::string jsonTypeName(const JsonValue& json);
}  // namespace json_detail

// Where one encode or decode call is and the first error it met. After an error every further
// read or write is skipped, so a record's encode/decode functions need no error checks of their own.
class JsonCodingState {
public:
    bool ok() const { return !error_.has_value(); }
    const std::optional<JsonError>& error() const { return error_; }
    // Keeps only the first failure.
    void fail(JsonError::Kind kind, std::string debugDescription);

    void pushKey(std::string_view key);
    void pushIndex(std::size_t index);
    void pop() { path_.pop_back(); }
    // "items[2].id"; empty at the top level.
    std::string pathText() const;

private:
    std::vector<std::string> path_;
    std::optional<JsonError> error_;
};

}  // namespace platform::foundation
