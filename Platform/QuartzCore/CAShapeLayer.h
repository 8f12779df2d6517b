#pragma once

#include <optional>
#include <vector>

#include "Platform/QuartzCore/CALayer.h"

namespace platform::quartzcore {

// A layer that draws a path. Defaults are the platform's: no stroke colour, opaque black fill,
// line width 1, no dash.
class CAShapeLayer : public CALayer {
public:
    const std::optional<CGPath>& path() const { return path_; }
    void setPath(std::optional<CGPath> path);
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color);
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color);
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width);
    // Alternating dash and gap lengths; empty draws a solid line.
    const std::vector<CGFloat>& lineDashPattern() const { return lineDashPattern_; }
    void setLineDashPattern(std::vector<CGFloat> pattern);
    CGFloat lineDashPhase() const { return lineDashPhase_; }
    void setLineDashPhase(CGFloat phase);

private:
    std::optional<CGPath> path_;
    std::optional<Color> strokeColor_;
    std::optional<Color> fillColor_ = Color{0, 0, 0, 1};
    CGFloat lineWidth_ = 1;
    std::vector<CGFloat> lineDashPattern_;
    CGFloat lineDashPhase_ = 0;
};

}  // namespace platform::quartzcore
