/*
 * Typed accessors over the stored variant. Each returns a value when the held alternative is the
 * one asked for or one of the numeric conversions below applies. Otherwise it returns nullopt, Nil
 * included. Text is never parsed into another type.
 */
#include "Platform/UIKit/AttributeValue.h"

#include <cmath>

namespace platform::uikit {

std::optional<bool> AttributeValue::asBool() const {
    if (const auto* flag = std::get_if<bool>(&value_)) return *flag;
    // Any number gives a Boolean: 0 and -0.0 are false, and anything else, NaN included, is true.
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return *number != 0;
    if (const auto* number = std::get_if<double>(&value_)) return *number != 0;
    return std::nullopt;
}

std::optional<std::int64_t> AttributeValue::asInteger() const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return *number;
    if (const auto* number = std::get_if<double>(&value_)) {
        // A double converts only when it is finite, whole and under 9.2e18 in magnitude, which
        // keeps the cast inside the int64 range. 3.0 gives 3, while 3.5 and 1e19 give nullopt.
        if (std::isfinite(*number) && std::trunc(*number) == *number && std::abs(*number) < 9.2e18) {
            return static_cast<std::int64_t>(*number);
        }
    }
    return std::nullopt;
}

std::optional<double> AttributeValue::asDouble() const {
    // An integer beyond 2^53 in magnitude may round to the nearest representable double.
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*number);
    if (const auto* number = std::get_if<double>(&value_)) return *number;
    return std::nullopt;
}

std::optional<std::string> AttributeValue::asString() const {
    // Only a stored string comes back as text; numbers and Booleans are not turned into strings.
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    return std::nullopt;
}

std::optional<Color> AttributeValue::asColor() const {
    if (const auto* color = std::get_if<Color>(&value_)) return *color;
    return std::nullopt;
}

std::optional<CGPoint> AttributeValue::asPoint() const {
    if (const auto* point = std::get_if<CGPoint>(&value_)) return *point;
    return std::nullopt;
}

std::optional<CGSize> AttributeValue::asSize() const {
    if (const auto* size = std::get_if<CGSize>(&value_)) return *size;
    return std::nullopt;
}

std::optional<CGRect> AttributeValue::asRect() const {
    if (const auto* rect = std::get_if<CGRect>(&value_)) return *rect;
    return std::nullopt;
}

std::optional<UIImage> AttributeValue::asImage() const {
    if (const auto* image = std::get_if<UIImage>(&value_)) return *image;
    return std::nullopt;
}

}  // namespace platform::uikit
