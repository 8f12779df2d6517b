#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIView.h"

namespace pravix {

// A plain view whose layer look (corners, border, shadow) the storyboard sets by name. Unlike the
// kit's other classes it applies `roundCorners` in a block queued on the main queue, so during
// loading the half-width radius is taken after every attribute (and the first layout) is in.
// Main queue only.
class StandardView : public platform::uikit::UIView {
public:
    StandardView() = default;
    explicit StandardView(const platform::uikit::CGRect& frame) : UIView(frame) {}

    float cornerRadius() const;
    void setCornerRadius(float radius);
    float borderWidth() const;
    void setBorderWidth(float width);
    platform::uikit::Color borderColor() const;
    void setBorderColor(std::optional<platform::uikit::Color> color);
    platform::uikit::CGSize shadowOffset() const;
    void setShadowOffset(platform::uikit::CGSize offset);
    platform::uikit::Color shadowColor() const;
    void setShadowColor(std::optional<platform::uikit::Color> color);
    float shadowOpacity() const;
    void setShadowOpacity(float opacity);
    float shadowRadius() const;
    void setShadowRadius(float radius);

    // True: the corner radius becomes half the frame width (as it is when the queued block runs);
    // false: it becomes the radius recorded now. Later size changes do not update it.
    bool roundCorners() const { return roundCorners_; }
    void setRoundCorners(bool round);
    // The layer's corner radius as it was when `roundCorners` was last set.
    std::optional<float> currentCornerRadius() const { return currentCornerRadius_; }

    // Keys: "cornerRadius", "borderWidth", "borderColor", "roundCorners", "shadowOffset",
    // "shadowColor", "shadowOpacity", "shadowRadius", and the view's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;

private:
    std::optional<float> currentCornerRadius_;
    bool roundCorners_ = false;
};

}  // namespace pravix
