/*
 * Stores a text field's text, placeholder, font and colour, and each setter asks for a redraw. The
 * plain placeholder is read from the attributed one, so both share one field. userSetText models
 * an edit by setting the text and then sending EditingChanged. Inspectable keys are tried first as
 * a placeholder, then by the shared text handler, then by the control.
 */
#include "Platform/UIKit/UITextField.h"

#include "Platform/UIKit/TextInspectables.h"

namespace platform::uikit {

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

std::optional<std::string> UITextField::placeholder() const {
    // Only the text is returned; any colour or font is left out.
    if (attributedPlaceholder_) return attributedPlaceholder_->string;
    return std::nullopt;
}

void UITextField::setPlaceholder(std::optional<std::string> placeholder) {
    if (placeholder) {
        // A plain placeholder becomes an attributed one with no colour or font, so any earlier
        // attributes are dropped.
        attributedPlaceholder_ = NSAttributedString{std::move(*placeholder), std::nullopt, std::nullopt};
    } else {
        attributedPlaceholder_.reset();
    }
    setNeedsDisplay();
}

void UITextField::setAttributedPlaceholder(std::optional<NSAttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void UITextField::setFont(std::optional<UIFont> font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UITextField::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UITextField::userSetText(std::string text) {
    // setText sends nothing on its own; only this path sends EditingChanged.
    setText(std::move(text));
    sendActions(UIControlEvent::EditingChanged);
}

bool UITextField::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "placeholder") {
        if (value.isNil()) return setPlaceholder(std::nullopt), true;
        if (auto text = value.asString()) return setPlaceholder(*text), true;
        return false;
    }
    // A result from the text handler, true or false, ends the lookup; an empty result passes the
    // key on to the control.
    if (auto taken = setTextInspectable(*this, key, value)) return *taken;
    return UIControl::setInspectable(key, value);
}

}  // namespace platform::uikit
