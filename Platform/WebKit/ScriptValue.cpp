/*
 * Converts ScriptValue to and from JSON text through nlohmann's ordered_json, which keeps object
 * keys in insertion order, and implements the value's builders, accessors, console text and
 * equality. fromJSON checks nesting depth, parses without exceptions and hands the tree to
 * fromJson to rebuild recursively; toJSON runs toJson the other way and dumps the result
 * compactly. A value carries a kind_ tag, and only the member for that kind is meaningful, so each
 * accessor answers empty or nullptr on a mismatch.
 */
#include "Platform/WebKit/ScriptValue.h"

#include <nlohmann/json.hpp>

#include "Platform/Foundation/JsonSerialization.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::webkit {

namespace {

using Json = nlohmann::ordered_json;

// Beyond 2^53 a double no longer holds every integer, so such values keep their fractional form.
constexpr double maxExactInteger = 9007199254740992.0;

// True for finite values with no fraction and magnitude at most 2^53, e.g. 3.0 and -7.0 but not
// 2.5 or 1e300; only these go through a 64-bit integer unchanged.
bool isWholeNumber(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= maxExactInteger;
}

// A whole number prints as an integer, 3.0 as "3"; any other finite number gets the shortest text
// to_chars finds that reads back as the same double, 0.1 as "0.1"; an empty string comes back if
// to_chars reports an error.
std::string numberText(double value)
{
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    if (isWholeNumber(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// JSON null and any type not listed become a null ScriptValue; integer JSON numbers become doubles
// through the integral constructor, and objects go through dictionary() so a repeated key keeps
// one entry.
ScriptValue fromJson(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return ScriptValue(json.get<bool>());
    case Json::value_t::number_integer:
        return ScriptValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return ScriptValue(json.get<std::uint64_t>());
    case Json::value_t::number_float:
        return ScriptValue(json.get<double>());
    case Json::value_t::string:
        return ScriptValue(json.get<std::string>());
    case Json::value_t::array: {
        ScriptValue::Array items;
        items.reserve(json.size());
        for (const auto& item : json) {
            items.push_back(fromJson(item));
        }
        return ScriptValue::array(std::move(items));
    }
    case Json::value_t::object: {
        ScriptValue::Dictionary entries;
        entries.reserve(json.size());
        for (const auto& [key, item] : json.items()) {
            entries.emplace_back(key, fromJson(item));
        }
        return ScriptValue::dictionary(std::move(entries));
    }
    default:
        return ScriptValue();
    }
}

// Recurses once per array or dictionary level, as fromJson does; dictionary keys are unique, so
// assigning object[key] never overwrites an earlier entry.
Json toJson(const ScriptValue& value)
{
    switch (value.kind()) {
    case ScriptValue::Kind::null:
        return nullptr;
    case ScriptValue::Kind::boolean:
        return *value.boolValue();
    case ScriptValue::Kind::number: {
        // As JSON.stringify writes them: whole numbers without a fraction, non-finite ones as null.
        const double number = *value.numberValue();
        if (!std::isfinite(number)) {
            return nullptr;
        }
        if (isWholeNumber(number)) {
            // E.g. 4.0 is written as 4, while 4.5 stays 4.5 below.
            return static_cast<std::int64_t>(number);
        }
        return number;
    }
    case ScriptValue::Kind::string:
        return *value.stringValue();
    case ScriptValue::Kind::array: {
        Json array = Json::array();
        for (const auto& item : *value.arrayValue()) {
            array.push_back(toJson(item));
        }
        return array;
    }
    case ScriptValue::Kind::dictionary: {
        Json object = Json::object();
        for (const auto& [key, item] : *value.dictionaryValue()) {
            object[key] = toJson(item);
        }
        return object;
    }
    }
    return nullptr;
}

}  // namespace

ScriptValue ScriptValue::array(Array items)
{
    ScriptValue value;
    value.kind_ = Kind::array;
    value.array_ = std::move(items);
    return value;
}

// Keeps each key at the place it first appears with the value it last had: entries a=1, b=2, a=3
// give a=3, b=2. Each entry scans the kept ones, so n entries cost up to n²/2 comparisons.
ScriptValue ScriptValue::dictionary(Dictionary entries)
{
    ScriptValue value;
    value.kind_ = Kind::dictionary;
    for (auto& entry : entries) {
        const std::string& key = entry.first;
        auto existing = std::find_if(value.dictionary_.begin(), value.dictionary_.end(),
            [&key](const auto& kept) { return kept.first == key; });
        if (existing != value.dictionary_.end()) {
            existing->second = std::move(entry.second);
        } else {
            value.dictionary_.emplace_back(std::move(entry.first), std::move(entry.second));
        }
    }
    return value;
}

std::optional<ScriptValue> ScriptValue::fromJSON(std::string_view text)
{
    // Pages choose what they send; conversion and printing recurse once per level.
    if (!foundation::JsonSerialization::nestingWithinLimit(text)) {
        return std::nullopt;
    }
    // With exceptions off, malformed text yields a discarded value instead of throwing, and that
    // becomes nullopt.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return fromJson(json);
}

std::string ScriptValue::toJSON() const
{
    // Indent -1 gives output with no spaces or newlines, ensure_ascii false leaves non-ASCII UTF-8
    // as it is, and replace puts U+FFFD in place of invalid UTF-8 bytes instead of throwing.
    return toJson(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<bool> ScriptValue::boolValue() const
{
    return kind_ == Kind::boolean ? std::optional<bool>(bool_) : std::nullopt;
}

std::optional<double> ScriptValue::numberValue() const
{
    return kind_ == Kind::number ? std::optional<double>(number_) : std::nullopt;
}

std::optional<std::string> ScriptValue::stringValue() const
{
    // Returns a copy of the string, so the result stays valid after this value changes or goes.
    return kind_ == Kind::string ? std::optional<std::string>(string_) : std::nullopt;
}

const ScriptValue::Array* ScriptValue::arrayValue() const
{
    return kind_ == Kind::array ? &array_ : nullptr;
}

const ScriptValue::Dictionary* ScriptValue::dictionaryValue() const
{
    return kind_ == Kind::dictionary ? &dictionary_ : nullptr;
}

const ScriptValue* ScriptValue::find(std::string_view key) const
{
    if (kind_ != Kind::dictionary) {
        return nullptr;
    }
    // The first match is the only one, since keys are unique.
    for (const auto& [entryKey, item] : dictionary_) {
        if (entryKey == key) {
            return &item;
        }
    }
    return nullptr;
}

std::string ScriptValue::description() const
{
    switch (kind_) {
    case Kind::null:
        return "<null>";
    case Kind::boolean:
        return bool_ ? "1" : "0";
    case Kind::number:
        return numberText(number_);
    case Kind::string:
        return string_;
    case Kind::array:
    case Kind::dictionary:
        return toJSON();
    }
    return {};
}

// Numbers compare as doubles, so a NaN is unequal even to itself; dictionaries compare entry by
// entry, so the same keys in another order are unequal.
bool operator==(const ScriptValue& a, const ScriptValue& b)
{
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case ScriptValue::Kind::null:
        return true;
    case ScriptValue::Kind::boolean:
        return a.bool_ == b.bool_;
    case ScriptValue::Kind::number:
        return a.number_ == b.number_;
    case ScriptValue::Kind::string:
        return a.string_ == b.string_;
    case ScriptValue::Kind::array:
        return a.array_ == b.array_;
    case ScriptValue::Kind::dictionary:
        return a.dictionary_ == b.dictionary_;
    }
    return false;
}

}  // namespace platform::webkit
