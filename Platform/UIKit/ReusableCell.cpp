/*
 * Builds a cell whose content view is sized to its frame and joins that content view lazily, once
 * the cell is held by a shared_ptr.
 */
#include "Platform/UIKit/ReusableCell.h"

namespace platform::uikit {

ReusableCell::ReusableCell(const CGRect& frame)
    : UIView(frame), contentView_(std::make_shared<UIView>(CGRect{{0, 0}, frame.size})) {
    contentView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
}

const std::shared_ptr<UIView>& ReusableCell::contentView() const {
    // A view cannot be added to its parent while the parent is being constructed.
    if (!contentView_->superview() && !weak_from_this().expired()) {
        // contentView() is const, so the shared self is cast to mutable to insert the content view
        // as the first subview.
        auto self = std::const_pointer_cast<ReusableCell>(sharedAs<const ReusableCell>());
        contentView_->setFrame({{0, 0}, bounds().size});
        self->insertSubview(contentView_, 0);
    }
    return contentView_;
}

void ReusableCell::setSelectedState(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void ReusableCell::layoutSubviews() {
    UIView::layoutSubviews();
    // Keeps the content view filling the cell after every layout pass.
    contentView()->setFrame({{0, 0}, bounds().size});
}

}  // namespace platform::uikit
