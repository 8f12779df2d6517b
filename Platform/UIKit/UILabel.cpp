/*
 * Holds a label's text and style and estimates its size for layout. Each setter stores its value
 * and calls setNeedsDisplay so the label is drawn again. intrinsicContentSize and sizeThatFits
 * both go through estimatedTextSize, which splits the text at hard line breaks, wraps each
 * paragraph at a width and caps the line count. Storyboard attributes reach setInspectable, which
 * tries the label's own keys and the shared text helper before passing the rest to UIView.
 */
#include "Platform/UIKit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/TextInspectables.h"

namespace platform::uikit {

namespace {

std::size_t scalarCount(const std::string& text) {
    // Count the bytes that start a UTF-8 sequence.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx. For example, "é" is 0xC3 0xA9, and only 0xC3
        // is counted, so it adds one scalar.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::optional<NSTextAlignment> alignmentNamed(const std::string& name) {
    if (name == "left") return NSTextAlignment::Left;
    if (name == "center") return NSTextAlignment::Center;
    if (name == "right") return NSTextAlignment::Right;
    if (name == "justified") return NSTextAlignment::Justified;
    if (name == "natural") return NSTextAlignment::Natural;
    return std::nullopt;
}

}  // namespace

CGSize estimatedTextSize(const std::string& text, const UIFont& font, CGFloat maxWidth, int maxLines) {
    if (text.empty()) return {0, 0};
    // A font of point size 20 gives 11 points per scalar.
    const CGFloat charWidth = font.pointSize * 0.55;
    // Hard line breaks first, then wrapping of each paragraph at maxWidth.
    CGFloat widest = 0;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        // A trailing '\n' makes the last pass read an empty paragraph, which still adds one line
        // of width 0.
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const CGFloat width = static_cast<CGFloat>(scalarCount(paragraph)) * charWidth;
        if (maxWidth > 0 && width > maxWidth) {
            // Take point size 20, maxWidth 40 and "abc\ndefgh". "abc" is 33 wide and takes one
            // line. "defgh" is 55 wide and takes ceil(55/40) = 2 lines, and widest becomes 40.
            // That gives 3 lines.
            lines += static_cast<std::size_t>(std::ceil(width / maxWidth));
            widest = std::max(widest, maxWidth);
        } else {
            lines += 1;
            widest = std::max(widest, width);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // With maxLines 2 the example above is cut to 2 lines, so its height is ceil(2 * lineHeight).
    if (maxLines > 0) lines = std::min<std::size_t>(lines, static_cast<std::size_t>(maxLines));
    return {std::ceil(widest), std::ceil(static_cast<CGFloat>(lines) * font.lineHeight())};
}

UILabel::UILabel() { setUserInteractionEnabled(false); }
UILabel::UILabel(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void UILabel::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UILabel::setFont(UIFont font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    // A negative count is stored as 0, which means any number of lines.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

CGSize UILabel::intrinsicContentSize() const {
    // A single-line label is measured unwrapped, passing maxWidth 0. Any other count wraps at the
    // current bounds width.
    return estimatedTextSize(text_.value_or(""), font_, numberOfLines_ == 1 ? 0 : bounds().size.width, numberOfLines_);
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    return estimatedTextSize(text_.value_or(""), font_, numberOfLines_ == 1 ? 0 : size.width, numberOfLines_);
}

bool UILabel::setInspectable(const std::string& key, const AttributeValue& value) {
    // A nil "text" clears the text here, before the shared text helper sees the key.
    if (key == "text" && value.isNil()) return setText(std::nullopt), true;
    // A value from the helper means it owned the key, and its bool is the answer.
    if (auto taken = setTextInspectable(*this, key, value)) return *taken;
    if (key == "boldFont") {
        if (auto flag = value.asBool()) {
            // The label's font is copied so that only the bold flag changes. setFont then stores
            // it and asks for a redraw.
            auto font = font_;
            font.bold = *flag;
            setFont(font);
            return true;
        }
        return false;
    }
    if (key == "textAlignment") {
        // Integers 0 through 4 are cast straight to the enum. Other integers fall to the name
        // check and, failing that, return false.
        if (auto number = value.asInteger(); number && *number >= 0 && *number <= 4) {
            return setTextAlignment(static_cast<NSTextAlignment>(*number)), true;
        }
        if (auto name = value.asString()) {
            if (auto alignment = alignmentNamed(*name)) return setTextAlignment(*alignment), true;
        }
        return false;
    }
    if (key == "numberOfLines") {
        // The number is narrowed to int, and setNumberOfLines turns negatives into 0.
        if (auto number = value.asInteger()) return setNumberOfLines(static_cast<int>(*number)), true;
        return false;
    }
    return UIView::setInspectable(key, value);
}

}  // namespace platform::uikit
