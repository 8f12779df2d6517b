/*
 * Gives a text view a placeholder label that it finds again each time by its tag rather than
 * holding a pointer to it. setPlaceholder changes the label it finds or, the first time, builds
 * one through addPlaceholder, which places it and makes the view its own delegate; from then on
 * textViewDidChange shows or hides it. The colour is kept in placeholderColor_ so a label built
 * later still takes it, and setBounds and layoutSubviews keep the label on the text origin.
 */
#include "Pravix/Views/StandardTextView.h"

#include "Platform/UIKit/UIColor.h"

namespace pravix {

namespace uikit = platform::uikit;

// Returns the first subview tagged placeholderTag, or null when none carries it.
std::shared_ptr<uikit::UIView> StandardTextView::taggedSubview() const {
    for (const auto& view : subviews()) {
        if (view->tag() == placeholderTag) return view;
    }
    return nullptr;
}

// Null both when nothing carries the tag and when the tagged subview is not a label.
std::shared_ptr<uikit::UILabel> StandardTextView::placeholderLabel() const {
    return std::dynamic_pointer_cast<uikit::UILabel>(taggedSubview());
}

void StandardTextView::setPlaceholderColor(std::optional<uikit::Color> color) {
    placeholderColor_ = color;
    if (auto label = placeholderLabel()) label->setTextColor(color.value_or(uikit::UIColor::lightGray()));
}

std::optional<std::string> StandardTextView::placeholder() const {
    if (auto label = placeholderLabel()) return label->text();
    return std::nullopt;
}

void StandardTextView::setPlaceholder(std::optional<std::string> placeholder) {
    if (auto label = placeholderLabel()) {
        label->setText(std::move(placeholder));
        label->sizeToFit();
        return;
    }
    addPlaceholder(placeholder.value_or(""));
}

void StandardTextView::addPlaceholder(const std::string& text) {
    auto label = std::make_shared<uikit::UILabel>();
    label->setText(text);
    label->sizeToFit();
    label->setFont(font());
    label->setTextColor(placeholderColor_.value_or(uikit::UIColor::lightGray()));
    label->setTag(placeholderTag);
    label->setHidden(!this->text().empty());
    // The label is added before resizePlaceholder runs, since that finds it among the subviews by
    // tag and would otherwise do nothing.
    addSubview(label);
    resizePlaceholder();
    setDelegate(std::static_pointer_cast<StandardTextView>(weak_from_this().lock()));
}

void StandardTextView::resizePlaceholder() {
    const auto label = taggedSubview();
    if (!label) return;
    setLineFragmentPadding(0);
    setTextContainerInset({});
    const double padding = lineFragmentPadding();
    // With inset and padding just zeroed, the label spans the view from its corner: a view 320
    // wide gives the label the frame {0, 0, 320, h}.
    label->setFrame({padding, textContainerInset().top, frame().size.width - 2 * padding, label->frame().size.height});
}

void StandardTextView::textViewDidChange(uikit::UITextView& textView) {
    (void)textView;
    if (auto label = placeholderLabel()) label->setHidden(!text().empty());
}

void StandardTextView::setBounds(const uikit::CGRect& bounds) {
    UITextView::setBounds(bounds);
    resizePlaceholder();
}

void StandardTextView::layoutSubviews() {
    UITextView::layoutSubviews();
    setTextContainerInset({});
    setLineFragmentPadding(0);
}

bool StandardTextView::setInspectable(const std::string& key, const uikit::AttributeValue& value) {
    if (key == "placeholder") {
        // A nil value clears the text; a value of any other type is refused here rather than
        // passed to the base class.
        if (value.isNil()) return setPlaceholder(std::nullopt), true;
        if (auto text = value.asString()) return setPlaceholder(*text), true;
        return false;
    }
    if (key == "placeholderColor") {
        if (value.isNil()) return setPlaceholderColor(std::nullopt), true;
        if (auto color = value.asColor()) return setPlaceholderColor(*color), true;
        return false;
    }
    return UITextView::setInspectable(key, value);
}

}  // namespace pravix
