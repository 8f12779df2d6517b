#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

namespace pravix {

// A dashed border with rounded corners, drawn by a shape layer of the view's own. The border layer
// is styled and shown only when the view is loaded from a storyboard, so `lineColor`, `lineLength`
// and `lineSpacing` count as they were then; `cornerRadi` is read on every draw pass, which shapes
// the border over the area drawn. A view made in code shows no border. Main queue only.
class DashedBorderView : public platform::uikit::UIView {
public:
    using UIView::UIView;

    const std::shared_ptr<platform::quartzcore::CAShapeLayer> borderLayer =
        std::make_shared<platform::quartzcore::CAShapeLayer>();
    platform::uikit::Color lineColor = platform::uikit::UIColor::white();
    double cornerRadi = 6;          // corner radius of the border, in points
    std::int64_t lineLength = 7;    // each dash, in points
    std::int64_t lineSpacing = 7;   // each gap, in points

    // Styles the border layer (stroke colour, dash pattern, clear background and fill; frame and
    // line width left as they are) and adds it to the view's layer.
    void awakeFromNib() override;
    // The border layer's path becomes a rounded rectangle over `rect`.
    void drawRect(const platform::uikit::CGRect& rect) override;

    // Keys: "lineColor", "cornerRadi", "lineLength", "lineSpacing", and the view's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;
};

}  // namespace pravix
