#pragma once

#include <optional>
#include <string_view>

namespace platform::quartzcore {

// An sRGB colour with components from 0 to 1; what layers, views and drawings are coloured with.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // A grey of the given white level, as the platform's "white:alpha:" colours.
    static Color white(double level, double a = 1) { return {level, level, level, a}; }
    static Color clear() { return {0, 0, 0, 0}; }

    // "#RRGGBB" or "#RRGGBBAA" (the "#" is optional, hex digits in either case).
    static std::optional<Color> fromHex(std::string_view text);

    Color withAlpha(double a) const { return {red, green, blue, a}; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::quartzcore
