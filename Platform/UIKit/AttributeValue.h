#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

// The value of an inspectable attribute as the storyboard gives it: nil, a Boolean, a number,
// text, a colour, a point, a size, a rectangle or an image.
class AttributeValue {
public:
    struct Nil { friend bool operator==(Nil, Nil) { return true; } };
    using Storage = std::variant<Nil, bool, std::int64_t, double, std::string, Color, CGPoint, CGSize, CGRect, UIImage>;

    AttributeValue() = default;
    AttributeValue(Nil) {}
    AttributeValue(bool flag) : value_(flag) {}
    AttributeValue(int number) : value_(static_cast<std::int64_t>(number)) {}
    AttributeValue(std::int64_t number) : value_(number) {}
    AttributeValue(double number) : value_(number) {}
    AttributeValue(std::string text) : value_(std::move(text)) {}
    AttributeValue(const char* text) : value_(std::string(text)) {}
    AttributeValue(Color color) : value_(color) {}
    AttributeValue(CGPoint point) : value_(point) {}
    AttributeValue(CGSize size) : value_(size) {}
    AttributeValue(CGRect rect) : value_(rect) {}
    AttributeValue(UIImage image) : value_(std::move(image)) {}

    bool isNil() const { return std::holds_alternative<Nil>(value_); }
    // A Boolean, or a number (non-zero is true), as key-value coding converts them.
    std::optional<bool> asBool() const;
    // An integer, or a double with an integral value.
    std::optional<std::int64_t> asInteger() const;
    // An integer or a double.
    std::optional<double> asDouble() const;
    std::optional<std::string> asString() const;
    std::optional<Color> asColor() const;
    std::optional<CGPoint> asPoint() const;
    std::optional<CGSize> asSize() const;
    std::optional<CGRect> asRect() const;
    std::optional<UIImage> asImage() const;

    const Storage& storage() const { return value_; }
    friend bool operator==(const AttributeValue&, const AttributeValue&) = default;

private:
    Storage value_;
};

}  // namespace platform::uikit
