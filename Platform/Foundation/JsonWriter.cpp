/*
 * Maps a record's declared key to its written form, converting it to snake case only under that
 * strategy, and names NaN and the infinities for encoding error messages.
 */
#include "Platform/Foundation/JsonWriter.h"

#include "Platform/Foundation/JsonKeyConversion.h"

namespace platform::foundation {

std::string JsonWriter::codingKey(std::string_view key) const {
    if (strategy_ == JsonKeyEncodingStrategy::ConvertToSnakeCase) {
        return convertToSnakeCase(key);
    }
    return std::string(key);
}

namespace json_detail {

const char* nonFiniteName(double value) {
    if (std::isnan(value)) {
        return "Double.nan";
    }
    return value > 0 ? "Double.infinity" : "-Double.infinity";
}

}  // namespace json_detail

}  // namespace platform::foundation
