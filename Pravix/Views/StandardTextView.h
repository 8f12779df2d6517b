#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITextView.h"

namespace pravix {

// A text view that shows a placeholder while it is empty: a label of its own, tagged 100, at the
// text origin across the full width. Once it has the label it is its own delegate, and the label
// shows or hides after each edit by the user (text set in code leaves it as it is). The view keeps
// its text container flush with its edges (no inset, no line fragment padding). Main queue only.
class StandardTextView : public platform::uikit::UITextView, public platform::uikit::UITextViewDelegate {
public:
    using UITextView::UITextView;

    // The tag that marks the placeholder label; no other subview carries it.
    static constexpr std::int64_t placeholderTag = 100;

    std::optional<platform::uikit::Color> placeholderColor() const { return placeholderColor_; }
    // Stored; the label (when there is one) takes it, or light grey for none.
    void setPlaceholderColor(std::optional<platform::uikit::Color> color);
    // The label's text; none while there is no label.
    std::optional<std::string> placeholder() const;
    // Changes the label's text, or makes the label (with empty text for none).
    void setPlaceholder(std::optional<std::string> placeholder);

    // Makes the label: the text, sized to fit, in the view's font and the placeholder colour,
    // hidden when the view has text; adds it, places it, and makes the view its own delegate.
    void addPlaceholder(const std::string& text);
    // With a label: zeroes the text container's inset and padding and lays the label across the
    // view's width at the text origin, keeping the label's height.
    void resizePlaceholder();

    // After a user edit: the label shows exactly while the view has no text.
    void textViewDidChange(platform::uikit::UITextView& textView) override;

    void setBounds(const platform::uikit::CGRect& bounds) override;
    void layoutSubviews() override;

    // Keys: "placeholder", "placeholderColor", and the text view's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;

private:
    std::shared_ptr<platform::uikit::UIView> taggedSubview() const;
    std::shared_ptr<platform::uikit::UILabel> placeholderLabel() const;

    std::optional<platform::uikit::Color> placeholderColor_;
};

}  // namespace pravix
