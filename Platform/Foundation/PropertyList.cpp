/*
 * Typed accessors over the variant a PropertyList holds: each returns a copy of the value when the
 * stored alternative matches, and an empty optional otherwise. asInteger and asDouble also convert
 * between the integer and double alternatives where the value allows it.
 */
#include "Platform/Foundation/PropertyList.h"

#include <cmath>

namespace platform::foundation {

std::optional<std::string> PropertyList::asString() const {
    if (const auto* text = std::get_if<std::string>(&value_)) {
        return *text;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PropertyList::asInteger() const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) {
        return *number;
    }
    if (const auto* number = std::get_if<double>(&value_)) {
        // 2^63 is exactly representable; every integral double in [-2^63, 2^63) fits.
        constexpr double limit = 9223372036854775808.0;
        // Only finite doubles with no fraction inside the int64 range convert: 3.0 gives 3, while
        // 3.5 and 1e19 give nothing. The upper bound is exclusive because 2^63 itself does not fit
        // in int64.
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -limit && *number < limit) {
            return static_cast<std::int64_t>(*number);
        }
    }
    return std::nullopt;
}

std::optional<double> PropertyList::asDouble() const {
    if (const auto* number = std::get_if<double>(&value_)) {
        return *number;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value_)) {
        // Large integers may round here, since a double holds integers exactly only up to 2^53.
        return static_cast<double>(*number);
    }
    return std::nullopt;
}

std::optional<bool> PropertyList::asBool() const {
    if (const auto* flag = std::get_if<bool>(&value_)) {
        return *flag;
    }
    return std::nullopt;
}

std::optional<PropertyList::Data> PropertyList::asData() const {
    if (const auto* bytes = std::get_if<Data>(&value_)) {
        return *bytes;
    }
    return std::nullopt;
}

std::optional<PropertyList::Array> PropertyList::asArray() const {
    if (const auto* items = std::get_if<Array>(&value_)) {
        return *items;
    }
    return std::nullopt;
}

std::optional<std::vector<PropertyList::Data>> PropertyList::asDataArray() const {
    const auto* items = std::get_if<Array>(&value_);
    if (items == nullptr) {
        return std::nullopt;
    }
    std::vector<Data> result;
    result.reserve(items->size());
    // All or nothing: one item that is not data makes the whole result empty, just as a value that
    // is not an array does.
    for (const PropertyList& item : *items) {
        const Data* bytes = item.dataIf();
        if (bytes == nullptr) {
            return std::nullopt;
        }
        result.push_back(*bytes);
    }
    return result;
}

std::optional<PropertyList::Dictionary> PropertyList::asDictionary() const {
    if (const auto* entries = std::get_if<Dictionary>(&value_)) {
        return *entries;
    }
    return std::nullopt;
}

}  // namespace platform::foundation
