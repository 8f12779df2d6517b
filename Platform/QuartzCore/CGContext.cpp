/*
 * Records drawing instead of rasterising it, as CGDrawOperation entries. Path calls grow the
 * current path, and the setters change what the next operation captures. strokePath or fillPath
 * then copies the path and that state into operations_ and starts an empty path.
 */
#include "Platform/QuartzCore/CGContext.h"

namespace platform::quartzcore {

void CGContext::beginPath() { path_ = CGPath(); }
void CGContext::moveTo(CGPoint p) { path_.moveTo(p); }
void CGContext::addLineTo(CGPoint p) { path_.addLineTo(p); }
void CGContext::addPath(const CGPath& path) { path_.addPath(path); }
void CGContext::closePath() { path_.closeSubpath(); }

void CGContext::setLineDash(CGFloat phase, std::vector<CGFloat> lengths) {
    dashPhase_ = phase;
    dashLengths_ = std::move(lengths);
}

void CGContext::strokePath() {
    operations_.push_back({CGDrawOperation::Kind::Stroke, path_, strokeColor_, lineWidth_, dashLengths_, dashPhase_, lineCap_});
    path_ = CGPath();
}

void CGContext::fillPath() {
    // A fill records the fill colour and an empty dash, so dash settings affect only strokes.
    operations_.push_back({CGDrawOperation::Kind::Fill, path_, fillColor_, lineWidth_, {}, 0, lineCap_});
    path_ = CGPath();
}

// Only the recorded operations and the current path are reset; line width, dash, cap and colours
// stay as last set.
void CGContext::clear() {
    operations_.clear();
    path_ = CGPath();
}

}  // namespace platform::quartzcore
