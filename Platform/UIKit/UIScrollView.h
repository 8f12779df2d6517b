#pragma once

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// Whether the scroll view adds the safe-area insets to its content inset by itself.
enum class UIScrollViewContentInsetAdjustmentBehavior { Automatic, ScrollableAxes, Never, Always };

// A view whose bounds origin is its content offset: scrolling moves the bounds over the content.
// It clips its content to its bounds, as on the platform, so scrolled rows never cover what lies
// around the list.
class UIScrollView : public UIView {
public:
    UIScrollView() { setClipsToBounds(true); }
    explicit UIScrollView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset) { contentInset_ = inset; }
    UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return adjustment_; }
    void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior) {
        adjustment_ = behavior;
    }
    // Whether the scroll indicators show while the content scrolls (both by default).
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }

private:
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    UIScrollViewContentInsetAdjustmentBehavior adjustment_ = UIScrollViewContentInsetAdjustmentBehavior::Automatic;
    bool showsVerticalIndicator_ = true;
    bool showsHorizontalIndicator_ = true;
};

}  // namespace platform::uikit
