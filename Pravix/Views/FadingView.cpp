/*
 * Keeps the gradient mask on the view's layer in step with five settings: each setter stores its
 * value and refreshes only the part of the gradient it affects, while layoutSubviews reapplies
 * points, locations, frame and colours together. Both constructors attach the mask, so it is in
 * place before any setting is changed or any layout pass runs.
 */
#include "Pravix/Views/FadingView.h"

#include "Platform/UIKit/UIColor.h"

namespace pravix {

namespace uikit = platform::uikit;

FadingView::FadingView() { layer()->setMask(gradientLayerMask); }

FadingView::FadingView(const uikit::CGRect& frame) : UIView(frame) { layer()->setMask(gradientLayerMask); }

void FadingView::setStartLocation(double location) {
    startLocation_ = location;
    updateLocations();
}

void FadingView::setEndLocation(double location) {
    endLocation_ = location;
    updateLocations();
}

void FadingView::setHorizontalMode(bool horizontal) {
    horizontalMode_ = horizontal;
    updatePoints();
}

void FadingView::setDiagonalMode(bool diagonal) {
    diagonalMode_ = diagonal;
    updatePoints();
}

void FadingView::setInvertMode(bool invert) {
    invertMode_ = invert;
    updateColors();
}

void FadingView::updatePoints() {
    // Unit coordinates of the view, x to the right and y downwards.
    struct Axis {
        uikit::CGPoint start;
        uikit::CGPoint end;
    };
    // Vertical alone runs top to bottom down the middle column, and horizontal alone runs left to
    // right along the middle row; diagonal alone goes from top-left to bottom-right, and diagonal
    // with horizontal from top-right to bottom-left.
    const Axis axis = horizontalMode_ ? (diagonalMode_ ? Axis{{1, 0}, {0, 1}} : Axis{{0, 0.5}, {1, 0.5}})
                                      : (diagonalMode_ ? Axis{{0, 0}, {1, 1}} : Axis{{0.5, 0}, {0.5, 1}});
    gradientLayerMask->setStartPoint(axis.start);
    gradientLayerMask->setEndPoint(axis.end);
}

void FadingView::updateColors() {
    // A mask uses only alpha, so black and white both mean fully visible here; inverted, the start
    // edge is opaque and the far end clear.
    if (invertMode_) {
        gradientLayerMask->setColors({uikit::UIColor::white(), uikit::UIColor::clear()});
    } else {
        gradientLayerMask->setColors({uikit::UIColor::clear(), uikit::UIColor::black()});
    }
}

// With the defaults of 0.05 and 0.1, the first 5% of the axis is hidden and the content reaches
// full visibility at 10%.
void FadingView::updateLocations() { gradientLayerMask->setLocations(std::vector<double>{startLocation_, endLocation_}); }

void FadingView::layoutSubviews() {
    UIView::layoutSubviews();
    updatePoints();
    updateLocations();
    // The frame is set from the bounds on every pass, so the unit points span the whole view after
    // any resize.
    gradientLayerMask->setFrame(bounds());
    updateColors();
}

bool FadingView::setInspectable(const std::string& key, const uikit::AttributeValue& value) {
    if (key == "startLocation" || key == "endLocation") {
        const auto location = value.asDouble();
        if (!location) return false;
        key == "startLocation" ? setStartLocation(*location) : setEndLocation(*location);
        return true;
    }
    if (key == "horizontalMode" || key == "diagonalMode" || key == "invertMode") {
        const auto flag = value.asBool();
        if (!flag) return false;
        if (key == "horizontalMode") {
            setHorizontalMode(*flag);
        } else if (key == "diagonalMode") {
            setDiagonalMode(*flag);
        } else {
            setInvertMode(*flag);
        }
        return true;
    }
    return UIView::setInspectable(key, value);
}

}  // namespace pravix
