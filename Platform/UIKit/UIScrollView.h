#pragma once

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// A view whose bounds origin is its content offset: scrolling moves the bounds over the content.
class UIScrollView : public UIView {
public:
    using UIView::UIView;

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset) { contentInset_ = inset; }

private:
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
};

}  // namespace platform::uikit
