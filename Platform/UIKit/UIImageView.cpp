/*
 * Holds a normal and a highlighted image and chooses between them for display; each setter
 * requests a redraw. Every constructor turns user interaction off.
 */
#include "Platform/UIKit/UIImageView.h"

namespace platform::uikit {

UIImageView::UIImageView() { setUserInteractionEnabled(false); }
UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

// With no image the frame is a default-constructed rectangle.
UIImageView::UIImageView(std::optional<UIImage> image)
    : UIView(image ? CGRect{{0, 0}, image->size()} : CGRect{}), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(std::optional<UIImage> image, std::optional<UIImage> highlightedImage)
    : UIImageView(std::move(image)) {
    highlightedImage_ = std::move(highlightedImage);
}

void UIImageView::setImage(std::optional<UIImage> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::optional<UIImage> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

const std::optional<UIImage>& UIImageView::displayedImage() const {
    // The highlighted image is shown only while highlighted and when it is set; otherwise the
    // normal image, which may itself be empty.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

CGSize UIImageView::intrinsicContentSize() const {
    // Sizing looks only at the normal image, not the displayed one; without it the result is -1 by
    // -1.
    if (image_) return image_->size();
    return {-1, -1};
}

CGSize UIImageView::sizeThatFits(CGSize size) const {
    if (image_) return image_->size();
    // With no image the proposed size comes back unchanged.
    return size;
}

bool UIImageView::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "image") {
        // A nil value clears the image; a value that is neither nil nor an image is refused with
        // false.
        if (value.isNil()) return setImage(std::nullopt), true;
        if (auto image = value.asImage()) return setImage(*image), true;
        return false;
    }
    if (key == "highlightedImage") {
        if (value.isNil()) return setHighlightedImage(std::nullopt), true;
        if (auto image = value.asImage()) return setHighlightedImage(*image), true;
        return false;
    }
    if (key == "highlighted") {
        // A non-boolean value is refused with false and leaves the highlight as it was.
        if (auto flag = value.asBool()) return setHighlighted(*flag), true;
        return false;
    }
    return UIView::setInspectable(key, value);
}

}  // namespace platform::uikit
