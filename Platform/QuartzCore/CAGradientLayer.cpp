/*
 * Holds an axial gradient's colours, stops and end points; each setter marks the layer changed
 * through CALayer, and colorAt projects a unit point onto the axis and blends the two colours
 * around it.
 */
#include "Platform/QuartzCore/CAGradientLayer.h"

#include <algorithm>

namespace platform::quartzcore {

void CAGradientLayer::setColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    changed();
}

void CAGradientLayer::setLocations(std::optional<std::vector<double>> locations) {
    locations_ = std::move(locations);
    changed();
}

void CAGradientLayer::setStartPoint(CGPoint point) {
    startPoint_ = point;
    changed();
}

void CAGradientLayer::setEndPoint(CGPoint point) {
    endPoint_ = point;
    changed();
}

std::optional<Color> CAGradientLayer::colorAt(CGPoint p) const {
    if (colors_.empty()) return std::nullopt;
    if (colors_.size() == 1) return colors_.front();

    // Position along the axis: the projection of p onto start -> end, 0 at start, 1 at end.
    const double dx = endPoint_.x - startPoint_.x;
    const double dy = endPoint_.y - startPoint_.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A zero-length axis gives t = 0. With the default axis (0.5, 0) to (0.5, 1), the point (0.2,
    // 0.25) gives dx 0, dy 1 and t 0.25.
    double t = lengthSquared == 0 ? 0 : ((p.x - startPoint_.x) * dx + (p.y - startPoint_.y) * dy) / lengthSquared;
    t = std::clamp(t, 0.0, 1.0);

    std::vector<double> stops;
    // Locations count only when there is one per colour; otherwise three colours get stops 0, 0.5
    // and 1.
    if (locations_ && locations_->size() == colors_.size()) {
        stops = *locations_;
    } else {
        for (std::size_t i = 0; i < colors_.size(); ++i) stops.push_back(double(i) / double(colors_.size() - 1));
    }
    if (t <= stops.front()) return colors_.front();
    if (t >= stops.back()) return colors_.back();
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t > stops[i]) continue;
        const double span = stops[i] - stops[i - 1];
        // Equal stops give a hard edge that takes the later colour; t 0.25 between stops 0 and 0.5
        // gives f 0.5.
        const double f = span <= 0 ? 1 : (t - stops[i - 1]) / span;
        const Color& a = colors_[i - 1];
        const Color& b = colors_[i];
        return Color{a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
                     a.alpha + (b.alpha - a.alpha) * f};
    }
    return colors_.back();
}

}  // namespace platform::quartzcore
