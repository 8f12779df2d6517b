#pragma once

#include <memory>
#include <string>

#include "Platform/QuartzCore/CAGradientLayer.h"
#include "Platform/UIKit/UIView.h"

namespace pravix {

// A view whose content fades out along one edge: a gradient layer masks the view's layer, and only
// the gradient's opacity counts. By default the content is invisible from the top edge to
// `startLocation` (a fraction of the gradient's length), grows visible up to `endLocation` and is
// fully visible beyond; `invertMode` keeps the start edge visible and fades the rest out instead.
// `horizontalMode` runs the fade from the left edge, `diagonalMode` from a corner (top-left, or
// top-right with both). The gradient follows the view's bounds at every layout pass.
// Main queue only.
class FadingView : public platform::uikit::UIView {
public:
    FadingView();
    explicit FadingView(const platform::uikit::CGRect& frame);

    // The mask of the view's layer from the start.
    const std::shared_ptr<platform::quartzcore::CAGradientLayer> gradientLayerMask =
        std::make_shared<platform::quartzcore::CAGradientLayer>();

    double startLocation() const { return startLocation_; }
    void setStartLocation(double location);
    double endLocation() const { return endLocation_; }
    void setEndLocation(double location);
    bool horizontalMode() const { return horizontalMode_; }
    void setHorizontalMode(bool horizontal);
    bool diagonalMode() const { return diagonalMode_; }
    void setDiagonalMode(bool diagonal);
    bool invertMode() const { return invertMode_; }
    void setInvertMode(bool invert);

    // The gradient's start and end points for the two modes.
    void updatePoints();
    // Clear to black, or white to clear when inverted.
    void updateColors();

    void layoutSubviews() override;

    // Keys: "startLocation", "endLocation", "horizontalMode", "diagonalMode", "invertMode", and
    // the view's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;

private:
    void updateLocations();

    double startLocation_ = 0.05;
    double endLocation_ = 0.1;
    bool horizontalMode_ = false;
    bool diagonalMode_ = false;
    bool invertMode_ = false;
};

}  // namespace pravix
