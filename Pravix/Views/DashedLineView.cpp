/*
 * Strokes a single dashed line into the current graphics context on each draw, with its direction
 * and thickness taken from the bounds; setInspectable fills the three fields from storyboard
 * values and passes any other key to UIView.
 */
#include "Pravix/Views/DashedLineView.h"

namespace pravix {

namespace uikit = platform::uikit;
namespace qc = platform::quartzcore;

void DashedLineView::drawRect(const uikit::CGRect& rect) {
    UIView::drawRect(rect);
    qc::CGContext* context = uikit::UIGraphicsGetCurrentContext();
    // With no current context there is nothing to stroke into, so the pass ends after the base
    // drawing.
    if (!context) return;
    const uikit::CGRect area = bounds();
    context->beginPath();
    // A 100×4 view gets a horizontal line at y = 2, 4 points thick, so the stroke covers the view
    // from top to bottom; a 4×100 view gets the vertical form.
    if (area.width() >= area.height()) {
        context->moveTo({area.minX(), area.midY()});
        context->addLineTo({area.maxX(), area.midY()});
        context->setLineWidth(area.height());
    } else {
        context->moveTo({area.midX(), area.minY()});
        context->addLineTo({area.midX(), area.maxY()});
        context->setLineWidth(area.width());
    }
    // Phase 0 puts a dash at the very start of the line, and butt caps keep each dash at exactly
    // its length instead of extending it past its ends.
    context->setLineDash(0, {perDashLength, spaceBetweenDash});
    context->setLineCap(qc::CGLineCap::Butt);
    context->setStrokeColor(dashColor);
    context->strokePath();
}

bool DashedLineView::setInspectable(const std::string& key, const uikit::AttributeValue& value) {
    if (key == "perDashLength" || key == "spaceBetweenDash") {
        const auto length = value.asDouble();
        if (!length) return false;
        (key == "perDashLength" ? perDashLength : spaceBetweenDash) = *length;
        return true;
    }
    if (key == "dashColor") {
        const auto color = value.asColor();
        if (!color) return false;
        dashColor = *color;
        return true;
    }
    return UIView::setInspectable(key, value);
}

}  // namespace pravix
