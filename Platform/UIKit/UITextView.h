#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIScrollView.h"

namespace platform::uikit {

class UITextView;

// Held weakly by its text view.
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    // After every edit by the user (not after text set in code).
    virtual void textViewDidChange(UITextView& textView) { (void)textView; }
};

// Editable text. Headless, the user's typing is userInsertText/userDeleteBackward (the desktop
// host calls them from key events).
class UITextView : public UIScrollView {
public:
    using UIScrollView::UIScrollView;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    UIFont font() const { return font_; }
    void setFont(UIFont font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    UIEdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(UIEdgeInsets inset);
    CGFloat lineFragmentPadding() const { return lineFragmentPadding_; }
    void setLineFragmentPadding(CGFloat padding);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }

    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // User edits: change the text and tell the delegate.
    void userInsertText(const std::string& text);
    // Removes the last character (one Unicode scalar value); nothing when empty.
    void userDeleteBackward();

    // Keys: "text", "textColor", "fontSize", "editable", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    std::string text_;
    UIFont font_ = UIFont::systemFont(12);
    Color textColor_{0, 0, 0, 1};
    UIEdgeInsets textContainerInset_{8, 0, 8, 0};
    CGFloat lineFragmentPadding_ = 5;
    bool editable_ = true;
    std::weak_ptr<UITextViewDelegate> delegate_;
};

}  // namespace platform::uikit
