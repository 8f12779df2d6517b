#pragma once

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// A spinner. With hidesWhenStopped (the default) it is hidden whenever it is not animating.
class UIActivityIndicatorView : public UIView {
public:
    enum class Style { Medium, Large };

    explicit UIActivityIndicatorView(Style style = Style::Medium);

    Style style() const { return style_; }
    void setStyle(Style style);
    Color color() const { return color_; }
    void setColor(Color color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();

    // 20 x 20 points for Medium, 37 x 37 for Large.
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override { (void)size; return intrinsicContentSize(); }

    // Keys: "color", "hidesWhenStopped", "animating", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    Style style_;
    Color color_{0.5, 0.5, 0.5, 1};
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace platform::uikit
