#pragma once

#include <optional>
#include <string_view>

namespace platform::foundation {

// An sRGB colour with components in 0...1, as named colours of the resources give it.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // "#RRGGBB" (opaque) or "#RRGGBBAA", hexadecimal digits in either case; empty otherwise.
    static std::optional<Color> fromHexString(std::string_view text);

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::foundation
