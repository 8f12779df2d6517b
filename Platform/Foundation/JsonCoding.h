#pragma once

#include "Platform/Foundation/JsonError.h"
#include "Platform/Foundation/JsonSerialization.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

enum class JsonKeyEncodingStrategy { UseDefaultKeys, ConvertToSnakeCase };
enum class JsonKeyDecodingStrategy { UseDefaultKeys, ConvertFromSnakeCase };

// Customisation point for leaf values that are not records (Date is one). Specialise with
//   static bool encode(const T& value, JsonValue& out, std::string& why);
//   static bool decode(const JsonValue& json, T& out, std::string& why);
// A false encode is an InvalidValue error, a false decode a TypeMismatch; `why` is the detail.
template <class T>
struct JsonCoding;

template <class T>
concept JsonLeafCodable = requires(const T& value, T& out, const JsonValue& json, JsonValue& outJson,
                                   std::string& why) {
    { JsonCoding<T>::encode(value, outJson, why) } -> std::same_as<bool>;
    { JsonCoding<T>::decode(json, out, why) } -> std::same_as<bool>;
};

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
