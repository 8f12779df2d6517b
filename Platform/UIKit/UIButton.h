/*
 * Declares a control button whose title, title colour and image are kept per control state and
 * read for the control's present state; its type is fixed at creation and only read back. Setters
 * default to the Normal state, which is also the fallback for any state lacking its own entry.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

namespace platform::uikit {

enum class UIButtonType { Custom, System, Close };

// A button with a title, title colour and image per control state; a state without its own
// value shows the Normal one.
class UIButton : public UIControl {
public:
    UIButton() = default;
    explicit UIButton(const CGRect& frame) : UIControl(frame) {}
    // Makes a shared button with the given type; both constructors leave the type Custom.
    static std::shared_ptr<UIButton> withType(UIButtonType type);

    UIButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, UIControlState state = UIControlState::Normal);
    std::optional<std::string> titleForState(UIControlState state) const;
    // Follows the control's present state, so a highlighted button with no highlighted title shows
    // the Normal one.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }

    void setTitleColor(std::optional<Color> color, UIControlState state = UIControlState::Normal);
    std::optional<Color> titleColorForState(UIControlState state) const;

    void setImage(std::optional<UIImage> image, UIControlState state = UIControlState::Normal);
    std::optional<UIImage> imageForState(UIControlState state) const;
    std::optional<UIImage> currentImage() const { return imageForState(state()); }

    UIFont titleFont() const { return titleFont_; }
    void setTitleFont(UIFont font);

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

    // Keys: "title", "titleColor", "image", "fontSize", and the control's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    // Shared by the three per-state maps; returns a copy of the found value.
    template <class T>
    static std::optional<T> lookup(const std::map<UIControlState, T>& values, UIControlState state);

    // Recorded only by withType and returned by buttonType.
    UIButtonType type_ = UIButtonType::Custom;
    std::map<UIControlState, std::string> titles_;
    std::map<UIControlState, Color> titleColors_;
    std::map<UIControlState, UIImage> images_;
    // fontSize changes only the point size of this font.
    UIFont titleFont_ = UIFont::systemFont(15);
};

}  // namespace platform::uikit
