#include "Platform/UIKit/UITableViewCell.h"

namespace platform::uikit {

UITableViewCell::UITableViewCell() : UITableViewCell(CGRect{0, 0, 320, 44}) {}

UITableViewCell::UITableViewCell(const CGRect& frame)
    : UIView(frame), contentView_(std::make_shared<UIView>(CGRect{{0, 0}, frame.size})) {
    contentView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
}

const std::shared_ptr<UIView>& UITableViewCell::contentView() const {
    // A view cannot be added to its parent while the parent is being constructed.
    if (!contentView_->superview() && !weak_from_this().expired()) {
        auto self = std::const_pointer_cast<UITableViewCell>(sharedAs<const UITableViewCell>());
        contentView_->setFrame({{0, 0}, bounds().size});
        self->insertSubview(contentView_, 0);
    }
    return contentView_;
}

void UITableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
    setNeedsDisplay();
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    contentView()->setFrame({{0, 0}, bounds().size});
}

}  // namespace platform::uikit
