/*
 * Each setter stores its value and asks for a redraw. The two user-edit methods return early when
 * the view is not editable, route the new text through setText so the redraw is requested, and
 * then tell the delegate if it is still alive. setInspectable tries the shared text keys first,
 * then "editable", and otherwise falls back to the scroll view's keys.
 */
#include "Platform/UIKit/UITextView.h"

#include "Platform/UIKit/TextInspectables.h"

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
    // The delegate is held weakly; if it has been destroyed, lock yields null and no one is told.
    if (auto d = delegate()) d->textViewDidChange(*this);
}

void UITextView::userDeleteBackward() {
    // An empty text returns before the delegate is called, so a delete with nothing to delete
    // reports no change.
    if (!editable_ || text_.empty()) return;
    // Drop continuation bytes, then the lead byte of the last character.
    std::string text = text_;
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    // For "é" (0xC3 0xA9) the loop drops 0xA9 and this line drops 0xC3; for plain ASCII the loop
    // drops nothing and this drops the one byte.
    if (!text.empty()) text.pop_back();
    setText(std::move(text));
    if (auto d = delegate()) d->textViewDidChange(*this);
}

bool UITextView::setInspectable(const std::string& key, const AttributeValue& value) {
    // An engaged result means the helper handled the key; its bool says whether the value was
    // accepted.
    if (auto taken = setTextInspectable(*this, key, value)) return *taken;
    if (key == "editable") {
        if (auto flag = value.asBool()) return setEditable(*flag), true;
        return false;
    }
    return UIScrollView::setInspectable(key, value);
}

}  // namespace platform::uikit
