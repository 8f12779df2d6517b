/*
 * Keeps the path and first error for one encode or decode run, and gives Date its JSON form as a
 * plain number of seconds. Keys and indices are pushed and popped around each member, so an error
 * records the path at the moment it happened.
 */
#include "Platform/Foundation/JsonCoding.h"

#include <cmath>

namespace platform::foundation {

// The path is copied here, so callers push the member's key before decoding it and pop afterwards,
// as JsonReader::required does.
void JsonCodingState::fail(JsonError::Kind kind, std::string debugDescription) {
    if (error_) {
        return;
    }
    error_ = JsonError{kind, pathText(), std::move(debugDescription)};
}

void JsonCodingState::pushKey(std::string_view key) {
    path_.emplace_back(key);
}

void JsonCodingState::pushIndex(std::size_t index) {
    path_.push_back("[" + std::to_string(index) + "]");
}

// Index segments attach without a dot: ["items", "[2]", "id"] gives "items", then "items[2]", then
// "items[2].id"; ["[0]", "id"] gives "[0].id".
std::string JsonCodingState::pathText() const {
    std::string text;
    for (const auto& segment : path_) {
        if (!text.empty() && !segment.starts_with('[')) {
            text += '.';
        }
        text += segment;
    }
    return text;
}

bool JsonCoding<Date>::encode(const Date& date, JsonValue& out, std::string& why) {
    double seconds = date.timeIntervalSinceReferenceDate();
    // NaN and the infinities have no JSON number form; the caller turns this false into an
    // InvalidValue error.
    if (!std::isfinite(seconds)) {
        why = std::isnan(seconds) ? "Unable to encode Double.nan directly in JSON."
                                  : "Unable to encode Double.infinity directly in JSON.";
        return false;
    }
    out = seconds;
    return true;
}

std::optional<Date> JsonCoding<Date>::decode(const JsonValue& json, std::string& why) {
    // Integers pass is_number as well, so 5 and 5.0 both decode as five seconds.
    if (!json.is_number()) {
        why = "Expected to decode Double but found " + json_detail::jsonTypeName(json) + " instead.";
        return std::nullopt;
    }
    return Date(json.get<double>());
}

}  // namespace platform::foundation
