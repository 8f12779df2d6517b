#pragma once

#include <optional>

#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIImage.h"

namespace platform::uikit {

// An on/off switch; a tap flips it and sends ValueChanged.
class UISwitch : public UIControl {
public:
    UISwitch();
    explicit UISwitch(const CGRect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> color);
    // The off-state track colour.
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color);
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> color);
    // A thumb painted with a tiled image (a pattern colour); replaces thumbTintColor when set.
    const std::optional<UIImage>& thumbTintPattern() const { return thumbPattern_; }
    void setThumbTintPattern(std::optional<UIImage> image);

    void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
    // Keys: "on", "onTintColor", "thumbTintColor", and the control's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
    std::optional<Color> tint_;
    std::optional<Color> thumbTint_;
    std::optional<UIImage> thumbPattern_;
};

}  // namespace platform::uikit
