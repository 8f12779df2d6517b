#pragma once

#include <optional>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(const CGRect& frame);
    // Sized to the image, as the platform does.
    explicit UIImageView(std::optional<UIImage> image);
    UIImageView(std::optional<UIImage> image, std::optional<UIImage> highlightedImage);

    const std::optional<UIImage>& image() const { return image_; }
    void setImage(std::optional<UIImage> image);
    // Shown instead of `image` while the view is highlighted.
    const std::optional<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::optional<UIImage> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // What the view shows now.
    const std::optional<UIImage>& displayedImage() const;

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

    // Keys: "image", "highlightedImage", "highlighted", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    std::optional<UIImage> image_;
    std::optional<UIImage> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace platform::uikit
