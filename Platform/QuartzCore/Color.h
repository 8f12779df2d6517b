#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Color.h"

namespace platform::quartzcore {

// An sRGB colour with components from 0 to 1; what layers, views and drawings are coloured with.
// Converts both ways with the bundle's named-colour record (foundation::Color), which has the same
// components.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
    constexpr Color(const foundation::Color& c) : red(c.red), green(c.green), blue(c.blue), alpha(c.alpha) {}
    constexpr operator foundation::Color() const { return {red, green, blue, alpha}; }

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // A grey of the given white level, as the platform's "white:alpha:" colours.
    static constexpr Color white(double level, double a = 1) { return {level, level, level, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // "#RRGGBB" or "#RRGGBBAA" (hex digits in either case), as the named colours are written.
    static std::optional<Color> fromHex(std::string_view text);

    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::quartzcore
