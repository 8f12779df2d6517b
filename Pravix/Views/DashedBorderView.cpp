/*
 * Styles a shape layer once when the view awakes from a nib, then reshapes the layer's path to a
 * rounded rectangle on each draw pass. Only awakeFromNib reads the colour, length and spacing
 * fields, so changes made to them later do not reach the layer.
 */
#include "Pravix/Views/DashedBorderView.h"

namespace pravix {

namespace uikit = platform::uikit;

void DashedBorderView::awakeFromNib() {
    UIView::awakeFromNib();
    borderLayer->setStrokeColor(lineColor);
    // Dash first, then gap: with the defaults of 7 and 7, the stroke alternates 7 points drawn and
    // 7 points skipped. The integer fields are widened to doubles for the layer.
    borderLayer->setLineDashPattern({static_cast<double>(lineLength), static_cast<double>(lineSpacing)});
    borderLayer->setBackgroundColor(uikit::UIColor::clear());
    borderLayer->setFillColor(uikit::UIColor::clear());
    // This is the only place the layer is added, so a view that never awakes from a nib never
    // shows it.
    layer()->addSublayer(borderLayer);
}

void DashedBorderView::drawRect(const uikit::CGRect& rect) {
    auto path = uikit::CGPath::roundedRect(rect, cornerRadi);
    // Every draw pass asks for the path; an unchanged one must not mark the layer for another pass.
    if (borderLayer->path() != path) borderLayer->setPath(std::move(path));
}

bool DashedBorderView::setInspectable(const std::string& key, const uikit::AttributeValue& value) {
    if (key == "lineColor") {
        const auto color = value.asColor();
        if (!color) return false;
        lineColor = *color;
        return true;
    }
    if (key == "cornerRadi") {
        const auto radius = value.asDouble();
        if (!radius) return false;
        cornerRadi = *radius;
        return true;
    }
    if (key == "lineLength" || key == "lineSpacing") {
        const auto length = value.asInteger();
        if (!length) return false;
        (key == "lineLength" ? lineLength : lineSpacing) = *length;
        return true;
    }
    // Unknown keys fall through to UIView, and its result is returned unchanged.
    return UIView::setInspectable(key, value);
}

}  // namespace pravix
