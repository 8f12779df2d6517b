/*
 * Picks a multiplier from the main screen's pixel size on every call; nothing is cached.
 */
#include "Pravix/Views/ScreenSizeBucket.h"

#include <algorithm>

#include "Platform/UIKit/UIScreen.h"

namespace pravix {

double screenSizeBucket(double value) {
    const auto& screen = platform::uikit::UIScreen::main();
    const auto bounds = screen.bounds();
    const double scale = screen.scale();
    // A 375×667 point screen at scale 2 has a shorter side of 750 pixels, so values become 0.9
    // times.
    const double shorterSide = std::min(bounds.size.width * scale, bounds.size.height * scale);
    if (shorterSide >= 1500) return value * 1.3;
    if (shorterSide >= 828) return value;
    return value * 0.9;
}

}  // namespace pravix
