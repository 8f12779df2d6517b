#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIFont.h"

namespace platform::uikit {

// Text with one set of attributes, which is all the model's attributed texts need.
struct NSAttributedString {
    std::string string;
    std::optional<Color> foregroundColor;
    std::optional<UIFont> font;
    friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;
};

// A one-line text field. Setting placeholder replaces attributedPlaceholder with plain text;
// setting attributedPlaceholder sets placeholder to its text.
class UITextField : public UIControl {
public:
    using UIControl::UIControl;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    const std::optional<NSAttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<NSAttributedString> placeholder);
    // None until set (the platform's default font is not modelled).
    std::optional<UIFont> font() const { return font_; }
    void setFont(std::optional<UIFont> font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);

    // A user edit: replaces the text and sends EditingChanged.
    void userSetText(std::string text);

    // Keys: "text", "placeholder", "textColor", "fontSize", and the control's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    std::string text_;
    std::optional<NSAttributedString> attributedPlaceholder_;
    std::optional<UIFont> font_;
    Color textColor_{0, 0, 0, 1};
};

}  // namespace platform::uikit
