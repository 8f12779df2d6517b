/*
 * Keeps the spinner's visibility in step with its animating flag: starting always shows it,
 * stopping hides it only when hidesWhenStopped is set, and changing that flag while stopped
 * applies at once. Style and colour changes only request a redraw.
 */
#include "Platform/UIKit/UIActivityIndicatorView.h"

namespace platform::uikit {

UIActivityIndicatorView::UIActivityIndicatorView(Style style) : style_(style) {
    // style_ is already set by the initializer list, so a Large spinner starts with a 37 x 37
    // frame at the origin.
    const CGSize size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
    setHidden(true);  // stopped, and hidden while stopped
}

void UIActivityIndicatorView::setStyle(Style style) {
    style_ = style;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setColor(Color color) {
    color_ = color;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating the spinner stays visible; the new flag first takes effect at the next
    // stopAnimating.
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

CGSize UIActivityIndicatorView::intrinsicContentSize() const {
    return style_ == Style::Large ? CGSize{37, 37} : CGSize{20, 20};
}

bool UIActivityIndicatorView::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "color") {
        if (auto color = value.asColor()) return setColor(*color), true;
        return false;
    }
    if (key == "hidesWhenStopped") {
        if (auto flag = value.asBool()) return setHidesWhenStopped(*flag), true;
        return false;
    }
    if (key == "animating") {
        // A non-boolean value is refused before either call runs; true starts and false stops.
        const auto flag = value.asBool();
        if (!flag) return false;
        if (*flag) {
            startAnimating();
        } else {
            stopAnimating();
        }
        return true;
    }
    return UIView::setInspectable(key, value);
}

}  // namespace platform::uikit
