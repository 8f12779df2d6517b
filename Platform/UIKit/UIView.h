#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CGContext.h"
#include "Platform/UIKit/UIResponder.h"

namespace platform::uikit {

class UIViewController;
class UIWindow;

// What a started view animation asked for; see UIView::setAnimationObserver.
struct UIViewAnimation {
    double duration = 0;
    double delay = 0;
    UIViewAnimationOptions options = UIViewAnimationOptions::None;
};

// A retained view. Geometry, colour, alpha, hidden and clipping live in the backing layer (the
// view's `layer()`, created on first use), so the layer tree always mirrors the view tree: a
// subview's layer is a sublayer of its superview's layer, in the same front-to-back order.
// Views are held by std::shared_ptr (make them with std::make_shared); the superview and the
// owning controller are weak. Main queue only.
class UIView : public UIResponder {
public:
    UIView();
    explicit UIView(const CGRect& frame);
    ~UIView() override;

    // Geometry. A change of size applies the subviews' autoresizing masks and asks for layout.
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const;
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }

    // Look.
    std::optional<Color> backgroundColor() const;
    virtual void setBackgroundColor(std::optional<Color> color);
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    bool isHidden() const;
    virtual void setHidden(bool hidden);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Layout direction. A view takes the appearance's attribute when it is made (set by the app's
    // language switch); a right-to-left view places its subviews mirrored: a subview's frame is
    // given as for left to right, and shows across the middle of this view's bounds
    // (placedSubviewFrame). Hit tests, conversions and the renderer use the placed frames.
    UISemanticContentAttribute semanticContentAttribute() const { return semanticContentAttribute_; }
    void setSemanticContentAttribute(UISemanticContentAttribute attribute) { semanticContentAttribute_ = attribute; }
    bool laysOutRightToLeft() const { return semanticContentAttribute_ == UISemanticContentAttribute::ForceRightToLeft; }
    static UISemanticContentAttribute appearanceSemanticContentAttribute();
    static void setAppearanceSemanticContentAttribute(UISemanticContentAttribute attribute);
    // Where a subview with `frame` shows in this view's bounds space.
    CGRect placedSubviewFrame(const CGRect& frame) const;
    // Where this view shows in its superview's bounds space.
    CGRect placedFrame() const;

    // Appearance: the override when set, else the owning controller's, else the superview's,
    // else the screen's system style.
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);
    UITraitCollection traitCollection() const;

    // The backing layer; its class comes from makeBackingLayer().
    const std::shared_ptr<quartzcore::CALayer>& layer() const;

    // Tree. Adding a view that already has a superview moves it; adding an existing subview again
    // moves it to the front.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void bringSubviewToFront(const UIView& view);
    void sendSubviewToBack(const UIView& view);
    void removeFromSuperview();
    // This view or the first descendant (depth first, back to front) with the tag.
    std::shared_ptr<UIView> viewWithTag(std::int64_t tag);
    bool isDescendantOfView(const UIView& view) const;
    // The window at the root of this view's tree, if any.
    std::shared_ptr<UIWindow> window() const;
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // The controller whose root view this is (null for other views).
    std::shared_ptr<UIViewController> owningViewController() const { return owningController_.lock(); }

    // Layout. setNeedsLayout marks the view and, when it is in a window, queues one layout pass
    // of the window on the main queue; layoutIfNeeded lays out the marked views of this subtree
    // now. A pass over a controller's root view runs the controller's viewWillLayoutSubviews,
    // the view's layoutSubviews, the container's own placement of child views and
    // viewDidLayoutSubviews.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // Natural size; -1 in a dimension means "none".
    virtual CGSize intrinsicContentSize() const { return {-1, -1}; }
    // The window's safe-area insets where they overlap this view (zero outside a window).
    UIEdgeInsets safeAreaInsets() const;

    // Custom drawing. The renderer calls drawInContext, which makes `context` current
    // (UIGraphicsGetCurrentContext) and runs drawRect with the bounds.
    virtual void drawRect(const CGRect& rect);
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void drawInContext(quartzcore::CGContext& context);

    // Hit testing and coordinates. hitTest takes a point in this view's coordinates and returns
    // the frontmost visible, interactive descendant (or this view) containing it.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point);
    virtual bool pointInside(CGPoint point) const;
    // `view` null means the window's (the root's) coordinates.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;

    std::shared_ptr<UIResponder> nextResponder() const override;
    // Keys: "backgroundColor", "alpha", "hidden", "tag", "clipsToBounds", "userInteractionEnabled",
    // "contentMode" (a number or a name such as "scaleAspectFit"), "layer.cornerRadius",
    // "layer.masksToBounds", "layer.borderWidth", "layer.borderColor".
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

    // Animation on the main queue's clock: `animations` runs at once (the model always holds the
    // final values; the renderer may show them at once), and `completion(true)` runs on the main
    // queue after delay + duration seconds of queue time.
    static void animate(double duration, double delay, UIViewAnimationOptions options,
                        const std::function<void()>& animations, std::function<void(bool)> completion);
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion = nullptr);
    // Told of every animation as it starts (for the renderer and tests); nullptr removes it.
    static void setAnimationObserver(std::function<void(const UIViewAnimation&)> observer);
    // Told of every animation once its `animations` block has run (after the started observer and
    // before anything else runs), so a renderer can compare the model before and after it.
    static void setAnimationsAppliedObserver(std::function<void(const UIViewAnimation&)> observer);

protected:
    // The layer class of this view class; called once, on first use of layer().
    virtual std::shared_ptr<quartzcore::CALayer> makeBackingLayer() const;

private:
    friend class UIViewController;
    friend class UIWindow;

    void detachFromSuperview();
    void insertSubviewAt(const std::shared_ptr<UIView>& view, std::size_t index);
    void syncSublayerOrder(const std::shared_ptr<UIView>& view);
    void resizeSubviews(CGSize oldSize);
    void layoutPass();
    void notifyMovedToWindow();
    CGPoint pointToRoot(CGPoint point) const;
    CGPoint pointFromRoot(CGPoint point) const;

    mutable std::shared_ptr<quartzcore::CALayer> layer_;
    CGRect initialFrame_;  // applied when the layer is made
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIViewController> owningController_;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizing::None;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    UIUserInterfaceStyle overrideStyle_ = UIUserInterfaceStyle::Unspecified;
    UISemanticContentAttribute semanticContentAttribute_ = appearanceSemanticContentAttribute();
    CGFloat alpha_ = 1;  // the layer's opacity is only a float
    std::int64_t tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
};

// The context of the draw pass under way, or null outside one.
quartzcore::CGContext* UIGraphicsGetCurrentContext();

}  // namespace platform::uikit
