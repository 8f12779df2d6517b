/*
 * Scrolling stores the offset as the bounds origin; a new content size requests a redraw.
 */
#include "Platform/UIKit/UIScrollView.h"

namespace platform::uikit {

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = size;
    setNeedsDisplay();
}

}  // namespace platform::uikit
