#pragma once

#include <optional>
#include <vector>

#include "Platform/QuartzCore/CALayer.h"

namespace platform::quartzcore {

// An axial gradient over the layer's bounds. Points are in unit coordinates of the layer (x to the
// right, y downwards); defaults are the platform's: from (0.5, 0) to (0.5, 1), colours spread
// evenly when no locations are given.
class CAGradientLayer : public CALayer {
public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    const std::optional<std::vector<double>>& locations() const { return locations_; }
    void setLocations(std::optional<std::vector<double>> locations);
    CGPoint startPoint() const { return startPoint_; }
    void setStartPoint(CGPoint point);
    CGPoint endPoint() const { return endPoint_; }
    void setEndPoint(CGPoint point);

    // The colour at a unit point, as the gradient paints it (for the renderer and tests).
    std::optional<Color> colorAt(CGPoint unitPoint) const;

private:
    std::vector<Color> colors_;
    std::optional<std::vector<double>> locations_;
    CGPoint startPoint_{0.5, 0};
    CGPoint endPoint_{0.5, 1};
};

}  // namespace platform::quartzcore
