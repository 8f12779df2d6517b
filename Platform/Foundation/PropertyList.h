#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::foundation {

// A property-list value: what user defaults store and notifications carry. There is no null: an
// absent value is an empty std::optional<PropertyList>.
class PropertyList {
public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;

    enum class Kind { String, Integer, Double, Bool, Data, Array, Dictionary };

    PropertyList(std::string text) : value_(std::move(text)) {}
    PropertyList(const char* text) : value_(std::string(text)) {}
    // Every integer type except bool becomes a signed 64-bit integer (unsigned values above the
    // signed range wrap).
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PropertyList(T number) : value_(static_cast<std::int64_t>(number)) {}
    PropertyList(double number) : value_(number) {}
    PropertyList(bool flag) : value_(flag) {}
    PropertyList(Data bytes) : value_(std::move(bytes)) {}
    PropertyList(Array items) : value_(std::move(items)) {}
    PropertyList(Dictionary entries) : value_(std::move(entries)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }

    // Typed reads: the value when it is of that kind, else empty.
    // "Holds text".
    std::optional<std::string> asString() const;
    // "Holds an integer number": an Integer, or a Double with an exact integer value in the signed
    // 64-bit range (as a platform number bridges to an integer). Never a Bool or a String.
    std::optional<std::int64_t> asInteger() const;
    // An Integer or a Double.
    std::optional<double> asDouble() const;
    std::optional<bool> asBool() const;
    // "Is a data value".
    std::optional<Data> asData() const;
    std::optional<Array> asArray() const;
    // "An array of data values": an Array whose every element is Data (an empty Array qualifies).
    std::optional<std::vector<Data>> asDataArray() const;
    std::optional<Dictionary> asDictionary() const;

    // Borrowing reads for large values; null when the value is of another kind.
    const std::string* stringIf() const { return std::get_if<std::string>(&value_); }
    const Data* dataIf() const { return std::get_if<Data>(&value_); }
    const Array* arrayIf() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionaryIf() const { return std::get_if<Dictionary>(&value_); }

    // Same kind and equal contents (an Integer 1 and a Double 1.0 differ).
    friend bool operator==(const PropertyList& a, const PropertyList& b) { return a.value_ == b.value_; }

private:
    // Order matches Kind.
    std::variant<std::string, std::int64_t, double, bool, Data, Array, Dictionary> value_;
};

}  // namespace platform::foundation
