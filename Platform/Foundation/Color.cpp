/*
 * Parses "#RRGGBB" or "#RRGGBBAA" into components in 0...1. It returns nothing for a missing '#',
 * any other length, or any character that is not a hexadecimal digit.
 */
#include "Platform/Foundation/Color.h"

namespace platform::foundation {

std::optional<Color> Color::fromHexString(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 1, so six digits give an opaque colour and only an eighth-digit pair
    // overwrites it.
    double components[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        int value = 0;
        for (char c : text.substr(i * 2, 2)) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        // Each pair is scaled by 255; for example "80" gives 128 / 255 ≈ 0.502.
        components[i] = value / 255.0;
    }
    return Color{components[0], components[1], components[2], components[3]};
}

}  // namespace platform::foundation
