/*
 * Drives the radio button's ring and knob. The setters store the status or a colour; setStatus
 * then defers an animated update to the main queue, while layoutSubviews shows the current state
 * directly. placeKnob sizes the knob from the border width, and colorFor picks the theme or
 * disabled colour, which every path applies to both ring and knob.
 */
#include "Pravix/Views/RadioButton.h"

#include "Platform/Dispatch/MainQueue.h"

namespace pravix {

using platform::uikit::AttributeValue;
using platform::uikit::CGRect;
using platform::uikit::Color;
using platform::uikit::UIViewAnimationOptions;

RadioButton::RadioButton() = default;
RadioButton::RadioButton(const CGRect& frame) : LayerStyled(frame) {}

void RadioButton::setStatus(bool status) {
    status_ = status;
    // weak_from_this locks only when a shared_ptr owns the button; otherwise the status is stored
    // but no animation is queued. Holding self keeps the button alive until the block runs.
    auto self = std::static_pointer_cast<RadioButton>(weak_from_this().lock());
    if (!self) return;
    // status is captured by value, so two quick toggles queue two animations that run in order,
    // each for the value it was given.
    platform::dispatch::MainQueue::shared().async([self, status] { self->animateKnob(status); });
}

void RadioButton::setThemeColor(Color color) {
    themeColor_ = color;
    restyle();
}

void RadioButton::setDisabledColor(Color color) {
    disabledColor_ = color;
    restyle();
}

void RadioButton::restyle() {
    knob_->setBackgroundColor(colorFor(status_));
    layer()->setBorderColor(colorFor(status_));
}

void RadioButton::animateKnob(bool status) {
    knob_->setBackgroundColor(colorFor(status));
    // animate runs the change block before it returns, so `this` is safe to capture.
    UIView::animate(0.2, 0, UIViewAnimationOptions::CurveEaseIn, [this, status] { layoutKnob(status); }, nullptr);
}

void RadioButton::layoutKnob(bool status) {
    layer()->setBorderColor(colorFor(status));
    placeKnob(status);
}

void RadioButton::placeKnob(bool status) {
    const double border = layer()->borderWidth();
    if (status) {
        // Width 30 with border 2 gives a 22-point square knob at (4, 4), leaving a 2-point gap
        // inside the ring.
        const double side = frame().size.width - 4 * border;
        knob_->setFrame({2 * border, 2 * border, side, side});
    } else {
        // When not selected, the knob collapses to a zero-size frame at the middle, so the
        // animation shrinks it toward the centre.
        const double middle = bounds().size.width / 2;
        knob_->setFrame({middle, middle, 0, 0});
    }
    // The radius comes from the frame just set, so the knob stays round; it is zero when the knob
    // is collapsed.
    knob_->layer()->setCornerRadius(knob_->frame().size.width / 2);
}

void RadioButton::touchesBegan(const std::vector<platform::uikit::UITouch>& touches,
                               const platform::uikit::UIEvent& event) {
    (void)touches;
    (void)event;
    // A touch goes through setStatus, so the flip is queued and animated like any other status
    // change.
    setStatus(!status_);
}

void RadioButton::layoutSubviews() {
    UIButton::layoutSubviews();
    layer()->setBorderColor(colorFor(status_));
    knob_->setBackgroundColor(colorFor(status_));
    placeKnob(status_);
    addSubview(knob_);
}

double RadioButton::borderWidth() const { return layer()->borderWidth(); }
void RadioButton::setBorderWidth(double width) { layer()->setBorderWidth(width); }

bool RadioButton::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "status") {
        const auto flag = value.asBool();
        if (!flag) return false;
        setStatus(*flag);
        return true;
    }
    if (key == "themeColor" || key == "disabledColor") {
        const auto color = value.asColor();
        if (!color) return false;
        key == "themeColor" ? setThemeColor(*color) : setDisabledColor(*color);
        return true;
    }
    if (key == "borderWidth") {
        const auto width = value.asDouble();
        if (!width) return false;
        // This key is handled here because the base's key set leaves borderWidth out; the value
        // reaches the layer as a double, without narrowing.
        setBorderWidth(*width);
        return true;
    }
    return LayerStyled::setInspectable(key, value);
}

}  // namespace pravix
