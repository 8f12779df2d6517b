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

    const std::optional<UIImage>& image() const { return image_; }
    void setImage(std::optional<UIImage> image);

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

    // Keys: "image", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    std::optional<UIImage> image_;
};

}  // namespace platform::uikit
