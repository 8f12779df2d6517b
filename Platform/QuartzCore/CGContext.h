#pragma once

#include <optional>
#include <vector>

#include "Platform/QuartzCore/CGPath.h"
#include "Platform/QuartzCore/Color.h"

namespace platform::quartzcore {

enum class CGLineCap { Butt, Round, Square };

// One stroke or fill that a view drew in its draw pass.
struct CGDrawOperation {
    enum class Kind { Stroke, Fill };
    Kind kind = Kind::Stroke;
    CGPath path;
    Color color;
    CGFloat lineWidth = 1;
    std::vector<CGFloat> dashLengths;  // empty: a solid line
    CGFloat dashPhase = 0;
    CGLineCap lineCap = CGLineCap::Butt;
};

// A drawing context that records what is drawn instead of rasterising it: the headless model
// keeps the operations, and the desktop host replays them with cairo.
class CGContext {
public:
    void beginPath();
    void moveTo(CGPoint p);
    void addLineTo(CGPoint p);
    void addPath(const CGPath& path);
    void closePath();

    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    void setLineDash(CGFloat phase, std::vector<CGFloat> lengths);
    void setLineCap(CGLineCap cap) { lineCap_ = cap; }
    void setStrokeColor(const Color& color) { strokeColor_ = color; }
    void setFillColor(const Color& color) { fillColor_ = color; }

    // Record the current path with the current state, then start a new path.
    void strokePath();
    void fillPath();

    const CGPath& currentPath() const { return path_; }
    const std::vector<CGDrawOperation>& operations() const { return operations_; }
    void clear();

private:
    CGPath path_;
    CGFloat lineWidth_ = 1;
    std::vector<CGFloat> dashLengths_;
    CGFloat dashPhase_ = 0;
    CGLineCap lineCap_ = CGLineCap::Butt;
    Color strokeColor_{0, 0, 0, 1};
    Color fillColor_{0, 0, 0, 1};
    std::vector<CGDrawOperation> operations_;
};

}  // namespace platform::quartzcore
