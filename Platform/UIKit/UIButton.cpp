/*
 * Stores a button's title, title colour and image in per-state maps and answers each query by
 * falling back to the Normal state. Each setter requests a redraw, and a null value erases that
 * state's entry so it falls back again. The size puts the current image and title side by side;
 * the storyboard keys map onto the same setters, with nil clearing the Normal entry.
 */
#include "Platform/UIKit/UIButton.h"

#include "Platform/UIKit/UILabel.h"

namespace platform::uikit {

std::shared_ptr<UIButton> UIButton::withType(UIButtonType type) {
    auto button = std::make_shared<UIButton>();
    button->type_ = type;
    return button;
}

template <class T>
std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& values, UIControlState state) {
    // Lookup order for, say, Highlighted: its own entry, then Normal's, else empty; a Normal query
    // simply misses twice.
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(UIControlState::Normal); it != values.end()) return it->second;
    return std::nullopt;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    if (title) {
        titles_[state] = std::move(*title);
    } else {
        titles_.erase(state);
    }
    setNeedsDisplay();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const { return lookup(titles_, state); }

void UIButton::setTitleColor(std::optional<Color> color, UIControlState state) {
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    setNeedsDisplay();
}

std::optional<Color> UIButton::titleColorForState(UIControlState state) const { return lookup(titleColors_, state); }

void UIButton::setImage(std::optional<UIImage> image, UIControlState state) {
    if (image) {
        // insert_or_assign does not need UIImage to be default-constructible, as operator[] would.
        images_.insert_or_assign(state, std::move(*image));
    } else {
        images_.erase(state);
    }
    setNeedsDisplay();
}

std::optional<UIImage> UIButton::imageForState(UIControlState state) const { return lookup(images_, state); }

void UIButton::setTitleFont(UIFont font) {
    titleFont_ = std::move(font);
    setNeedsDisplay();
}

CGSize UIButton::intrinsicContentSize() const {
    // Image and title sit side by side: a 20 x 20 image with a title estimated at 40 x 18 gives 60
    // x 20.
    CGSize size{0, 0};
    if (const auto image = currentImage()) size = image->size();
    if (const auto title = currentTitle()) {
        const CGSize text = estimatedTextSize(*title, titleFont_, 0, 1);
        size.width += text.width;
        size.height = std::max(size.height, text.height);
    }
    return size;
}

CGSize UIButton::sizeThatFits(CGSize size) const {
    (void)size;
    return intrinsicContentSize();
}

bool UIButton::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "title") {
        // A wrong-typed value is refused and leaves the title unchanged.
        if (value.isNil()) return setTitle(std::nullopt), true;
        if (auto text = value.asString()) return setTitle(*text), true;
        return false;
    }
    if (key == "titleColor") {
        if (value.isNil()) return setTitleColor(std::nullopt), true;
        if (auto color = value.asColor()) return setTitleColor(*color), true;
        return false;
    }
    if (key == "image") {
        if (value.isNil()) return setImage(std::nullopt), true;
        if (auto image = value.asImage()) return setImage(*image), true;
        return false;
    }
    if (key == "fontSize") {
        if (auto size = value.asDouble()) {
            // Only the point size changes; the rest of the current title font is kept.
            auto font = titleFont_;
            font.pointSize = *size;
            setTitleFont(font);
            return true;
        }
        return false;
    }
    return UIControl::setInspectable(key, value);
}

}  // namespace platform::uikit
