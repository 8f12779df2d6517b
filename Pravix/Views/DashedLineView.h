#pragma once

#include <string>

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

namespace pravix {

// One dashed line through the middle of the view, along its longer side (along the width when
// the view is square) and as thick as the view is across. The fields are read on each draw pass;
// changing them does not by itself ask for a new drawing. Main queue only.
class DashedLineView : public platform::uikit::UIView {
public:
    using UIView::UIView;

    double perDashLength = 2;     // each dash, in points
    double spaceBetweenDash = 2;  // each gap, in points
    platform::uikit::Color dashColor = platform::uikit::UIColor::lightGray();

    // Strokes the line with butt caps, the dash pattern starting at phase 0.
    void drawRect(const platform::uikit::CGRect& rect) override;

    // Keys: "perDashLength", "spaceBetweenDash", "dashColor", and the view's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;
};

}  // namespace pravix
