#pragma once

namespace pravix {

// Scales a length for the main screen's size class, by the shorter side of the screen in pixels:
// 1.3 times from 1500 pixels up, unchanged from 828, 0.9 times below. Main queue only.
double screenSizeBucket(double value);

}  // namespace pravix
