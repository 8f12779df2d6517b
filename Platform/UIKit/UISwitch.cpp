/*
 * Implements an on/off control whose setters each store one value and ask for a redraw. A touch
 * that ends inside the bounds of an enabled switch flips on_, then sends ValueChanged, and then
 * the base control's touch handling runs. Layout-loaded keys can set the state and two of the
 * colours; any other key goes to UIControl.
 */
#include "Platform/UIKit/UISwitch.h"

namespace platform::uikit {

// The platform's switch has a fixed size.
UISwitch::UISwitch() : UIControl(CGRect{0, 0, 51, 31}) {}
// Only the origin of the given frame is kept, so a frame of {10, 20, 200, 100} becomes {10, 20,
// 51, 31}.
UISwitch::UISwitch(const CGRect& frame) : UIControl(CGRect{frame.origin, {51, 31}}) {}

void UISwitch::setOn(bool on, bool animated) {
    (void)animated;
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::setOnTintColor(std::optional<Color> color) {
    onTint_ = color;
    setNeedsDisplay();
}

void UISwitch::setTintColor(std::optional<Color> color) {
    tint_ = color;
    setNeedsDisplay();
}

void UISwitch::setThumbTintColor(std::optional<Color> color) {
    thumbTint_ = color;
    // A tint colour drops any thumb pattern, but setting a pattern leaves thumbTint_ as it was.
    thumbPattern_.reset();
    setNeedsDisplay();
}

void UISwitch::setThumbTintPattern(std::optional<UIImage> image) {
    thumbPattern_ = std::move(image);
    setNeedsDisplay();
}

void UISwitch::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    // An empty touch list counts as inside, so it still toggles an enabled switch.
    const bool inside = touches.empty() || pointInside(touches.front().locationInView(this));
    if (isEnabled() && inside) {
        // The state flips before the actions are sent, so targets that read isOn see the new
        // value. A disabled switch skips both but still reaches the base handler.
        setOn(!on_, true);
        sendActions(UIControlEvent::ValueChanged);
    }
    UIControl::touchesEnded(touches, event);
}

bool UISwitch::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "on") {
        // The comma expression calls setOn and then returns true. A value that is not a bool
        // returns false without falling through to UIControl.
        if (auto flag = value.asBool()) return setOn(*flag), true;
        return false;
    }
    if (key == "onTintColor") {
        if (value.isNil()) return setOnTintColor(std::nullopt), true;
        if (auto color = value.asColor()) return setOnTintColor(*color), true;
        return false;
    }
    if (key == "thumbTintColor") {
        if (value.isNil()) return setThumbTintColor(std::nullopt), true;
        if (auto color = value.asColor()) return setThumbTintColor(*color), true;
        return false;
    }
    return UIControl::setInspectable(key, value);
}

}  // namespace platform::uikit
