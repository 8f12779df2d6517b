#include "Platform/UIKit/UITextView.h"

namespace platform::uikit {

void UITextView::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void UITextView::setFont(UIFont font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UITextView::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UITextView::setTextContainerInset(UIEdgeInsets inset) {
    textContainerInset_ = inset;
    setNeedsDisplay();
}

void UITextView::setLineFragmentPadding(CGFloat padding) {
    lineFragmentPadding_ = padding;
    setNeedsDisplay();
}

void UITextView::userInsertText(const std::string& text) {
    if (!editable_) return;
    setText(text_ + text);
    if (auto d = delegate()) d->textViewDidChange(*this);
}

void UITextView::userDeleteBackward() {
    if (!editable_ || text_.empty()) return;
    // Drop continuation bytes, then the lead byte of the last character.
    std::string text = text_;
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    setText(std::move(text));
    if (auto d = delegate()) d->textViewDidChange(*this);
}

bool UITextView::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "text") {
        if (auto text = value.asString()) return setText(*text), true;
        return false;
    }
    if (key == "textColor") {
        if (auto color = value.asColor()) return setTextColor(*color), true;
        return false;
    }
    if (key == "fontSize") {
        if (auto size = value.asDouble()) {
            auto font = font_;
            font.pointSize = *size;
            setFont(font);
            return true;
        }
        return false;
    }
    if (key == "editable") {
        if (auto flag = value.asBool()) return setEditable(*flag), true;
        return false;
    }
    return UIScrollView::setInspectable(key, value);
}

}  // namespace platform::uikit
