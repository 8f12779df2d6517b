#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// A text label. Text metrics are the model's own estimate (every character half the point size
// wide plus 10 %, lines of 1.2 times the point size), close enough for layout; the renderer
// measures with pango.
class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(const CGRect& frame);

    std::optional<std::string> text() const { return text_; }
    void setText(std::optional<std::string> text);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    UIFont font() const { return font_; }
    void setFont(UIFont font);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0 means any number of lines.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

    // Keys: "text", "textColor", "fontSize", "boldFont", "textAlignment" (number or "left", "center",
    // "right", "justified", "natural"), "numberOfLines", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    std::optional<std::string> text_;
    Color textColor_{0, 0, 0, 1};
    UIFont font_;
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
};

// The estimated size of `text` in `font`, wrapped at `maxWidth` (no wrapping when <= 0) and cut
// to `maxLines` lines (0: no limit). Counts Unicode scalar values.
CGSize estimatedTextSize(const std::string& text, const UIFont& font, CGFloat maxWidth, int maxLines);

}  // namespace platform::uikit
