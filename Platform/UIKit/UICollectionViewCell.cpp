#include "Platform/UIKit/UICollectionViewCell.h"

namespace platform::uikit {

UICollectionViewCell::UICollectionViewCell() : UICollectionViewCell(CGRect{0, 0, 50, 50}) {}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame)
    : UIView(frame), contentView_(std::make_shared<UIView>(CGRect{{0, 0}, frame.size})) {
    contentView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
}

const std::shared_ptr<UIView>& UICollectionViewCell::contentView() const {
    // A view cannot be added to its parent while the parent is being constructed.
    if (!contentView_->superview() && !weak_from_this().expired()) {
        auto self = std::const_pointer_cast<UICollectionViewCell>(sharedAs<const UICollectionViewCell>());
        contentView_->setFrame({{0, 0}, bounds().size});
        self->insertSubview(contentView_, 0);
    }
    return contentView_;
}

void UICollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void UICollectionViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    contentView()->setFrame({{0, 0}, bounds().size});
}

}  // namespace platform::uikit
