#include "Platform/QuartzCore/Color.h"

namespace platform::quartzcore {

std::optional<Color> Color::fromHex(std::string_view text) {
    // The bundle's parser wants the leading "#"; accept the bare digits too.
    if (!text.empty() && text.front() != '#') {
        std::string withHash = "#";
        withHash.append(text);
        const auto parsed = foundation::Color::fromHexString(withHash);
        return parsed ? std::optional<Color>(*parsed) : std::nullopt;
    }
    const auto parsed = foundation::Color::fromHexString(text);
    return parsed ? std::optional<Color>(*parsed) : std::nullopt;
}

}  // namespace platform::quartzcore
