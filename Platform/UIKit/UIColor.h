#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

// The platform's colour constructors and system colours, as plain RGBA values (light appearance).
struct UIColor {
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color systemRed() { return {1, 59.0 / 255, 48.0 / 255, 1}; }
    static Color systemGray() { return {142.0 / 255, 142.0 / 255, 147.0 / 255, 1}; }
    static Color systemBlue() { return {0, 122.0 / 255, 1, 1}; }
    static Color systemBackground() { return {1, 1, 1, 1}; }
    static Color label() { return {0, 0, 0, 1}; }
    static Color secondaryLabel() { return {60.0 / 255, 60.0 / 255, 67.0 / 255, 0.6}; }
    static Color withWhite(double white, double alpha) { return Color::white(white, alpha); }
    static Color withRGBA(double r, double g, double b, double a) { return {r, g, b, a}; }

    // A colour of the app's colour catalogue (the main bundle's named colours); empty when the
    // catalogue has no colour of that name.
    static std::optional<Color> named(const std::string& name);
};

}  // namespace platform::uikit
