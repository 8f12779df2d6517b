/*
 * Setters for a path-drawing layer's properties. Each one stores its argument and then calls
 * changed(), with no equality check, so assigning the same value again still counts as a change.
 */
#include "Platform/QuartzCore/CAShapeLayer.h"

namespace platform::quartzcore {

void CAShapeLayer::setPath(std::optional<CGPath> path) {
    // The argument is taken by value and moved into place, so a caller passing a temporary pays no
    // extra copy.
    path_ = std::move(path);
    changed();
}

void CAShapeLayer::setStrokeColor(std::optional<Color> color) {
    strokeColor_ = color;
    changed();
}

void CAShapeLayer::setFillColor(std::optional<Color> color) {
    fillColor_ = color;
    changed();
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    lineWidth_ = width;
    changed();
}

void CAShapeLayer::setLineDashPattern(std::vector<CGFloat> pattern) {
    lineDashPattern_ = std::move(pattern);
    changed();
}

void CAShapeLayer::setLineDashPhase(CGFloat phase) {
    lineDashPhase_ = phase;
    changed();
}

}  // namespace platform::quartzcore
