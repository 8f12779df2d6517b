/*
 * Views are kept in a tree whose geometry and look live in lazily made backing layers, with
 * subview order mirrored in sublayer order. Tree edits keep subviews_, the layers and the
 * superview back pointers in step, and fire didMoveToSuperview and didMoveToWindow. setNeedsLayout
 * marks a view and asks its window to schedule a pass; layoutIfNeeded walks the subtree parent
 * first. Point conversion walks superviews through placed, possibly mirrored, frames to window
 * coordinates and back. The current draw context, the two animation observers and the appearance
 * direction are process-wide statics shared by all views.
 */
#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <map>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform::uikit {

namespace {

// Returned by reference so drawInContext can save, replace and restore it around a nested draw.
quartzcore::CGContext*& currentContext() {
    static quartzcore::CGContext* context = nullptr;
    return context;
}

// Empty by default; animate tests it before calling, so an unset observer costs nothing.
std::function<void(const UIViewAnimation&)>& animationObserver() {
    static std::function<void(const UIViewAnimation&)> observer;
    return observer;
}

// Read by each UIView's member initializer, so a change affects only views made afterwards.
UISemanticContentAttribute& appearanceDirection() {
    static UISemanticContentAttribute attribute = UISemanticContentAttribute::Unspecified;
    return attribute;
}

std::function<void(const UIViewAnimation&)>& animationsAppliedObserver() {
    static std::function<void(const UIViewAnimation&)> observer;
    return observer;
}

// An unknown name yields nullopt, which makes setInspectable report the value as rejected.
std::optional<UIViewContentMode> contentModeNamed(const std::string& name) {
    static const std::map<std::string, UIViewContentMode> modes = {
        {"scaleToFill", UIViewContentMode::ScaleToFill},     {"scaleAspectFit", UIViewContentMode::ScaleAspectFit},
        {"scaleAspectFill", UIViewContentMode::ScaleAspectFill}, {"redraw", UIViewContentMode::Redraw},
        {"center", UIViewContentMode::Center},               {"top", UIViewContentMode::Top},
        {"bottom", UIViewContentMode::Bottom},               {"left", UIViewContentMode::Left},
        {"right", UIViewContentMode::Right},                 {"topLeft", UIViewContentMode::TopLeft},
        {"topRight", UIViewContentMode::TopRight},           {"bottomLeft", UIViewContentMode::BottomLeft},
        {"bottomRight", UIViewContentMode::BottomRight},
    };
    const auto it = modes.find(name);
    if (it == modes.end()) return std::nullopt;
    return it->second;
}

}  // namespace

quartzcore::CGContext* UIGraphicsGetCurrentContext() { return currentContext(); }

UIView::UIView() = default;
// The frame is held until layer() makes the layer, then applied to it.
UIView::UIView(const CGRect& frame) : initialFrame_(frame) {}

UIView::~UIView() {
    for (const auto& view : subviews_) view->superview_.reset();
}

std::shared_ptr<quartzcore::CALayer> UIView::makeBackingLayer() const { return std::make_shared<quartzcore::CALayer>(); }

const std::shared_ptr<quartzcore::CALayer>& UIView::layer() const {
    // Because the layer is made here and not in the constructor, a subclass's makeBackingLayer
    // override is the one called.
    if (!layer_) {
        layer_ = makeBackingLayer();
        layer_->setFrame(initialFrame_);
    }
    return layer_;
}

// Geometry ------------------------------------------------------------------------------------

CGRect UIView::frame() const { return layer()->frame(); }

void UIView::setFrame(const CGRect& frame) {
    // Only a change of size autoresizes and relayouts; moving the view at the same size does
    // neither.
    const CGSize oldSize = layer()->bounds().size;
    layer()->setFrame(frame);
    if (!(oldSize == frame.size)) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

CGRect UIView::bounds() const { return layer()->bounds(); }

void UIView::setBounds(const CGRect& bounds) {
    const CGRect old = layer()->bounds();
    layer()->setBounds(bounds);
    if (!(old.size == bounds.size)) resizeSubviews(old.size);
    // Any bounds change, including origin alone, marks layout, but only a size change autoresizes
    // subviews.
    if (!(old == bounds)) setNeedsLayout();
}

CGPoint UIView::center() const { return layer()->position(); }
void UIView::setCenter(CGPoint center) { layer()->setPosition(center); }

void UIView::resizeSubviews(CGSize oldSize) {
    // The deltas are new bounds minus old size; e.g. width 100 to 160 gives dw = 60.
    const CGFloat dw = bounds().size.width - oldSize.width;
    const CGFloat dh = bounds().size.height - oldSize.height;
    for (const auto& view : subviews_) {
        const auto mask = view->autoresizingMask_;
        if (mask == UIViewAutoresizing::None) continue;
        CGRect f = view->frame();
        // Split the change between the flexible parts of each axis, as the platform does.
        auto share = [](CGFloat delta, bool a, bool b, bool c, CGFloat& first, CGFloat& size) {
            // The trailing margin counts as a part but moves nothing. With left margin and width
            // flexible, dw 60 gives piece 30: x += 30, width += 30. With all three flexible, piece
            // 20 and the right margin keeps its 20 implicitly.
            const int parts = int(a) + int(b) + int(c);
            if (parts == 0) return;
            const CGFloat piece = delta / parts;
            if (a) first += piece;
            if (b) size += piece;
        };
        share(dw, hasFlag(mask, UIViewAutoresizing::FlexibleLeftMargin), hasFlag(mask, UIViewAutoresizing::FlexibleWidth),
              hasFlag(mask, UIViewAutoresizing::FlexibleRightMargin), f.origin.x, f.size.width);
        share(dh, hasFlag(mask, UIViewAutoresizing::FlexibleTopMargin), hasFlag(mask, UIViewAutoresizing::FlexibleHeight),
              hasFlag(mask, UIViewAutoresizing::FlexibleBottomMargin), f.origin.y, f.size.height);
        // setFrame on the subview repeats this for its own subviews when its size changed.
        view->setFrame(f);
    }
}

// Look ----------------------------------------------------------------------------------------

std::optional<Color> UIView::backgroundColor() const { return layer()->backgroundColor(); }
void UIView::setBackgroundColor(std::optional<Color> color) { layer()->setBackgroundColor(color); }

CGFloat UIView::alpha() const { return alpha_; }

void UIView::setAlpha(CGFloat alpha) {
    // Out-of-range values are pinned, e.g. 1.5 becomes 1 and -0.2 becomes 0.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    layer()->setOpacity(static_cast<float>(alpha_));
}

bool UIView::isHidden() const { return layer()->isHidden(); }
void UIView::setHidden(bool hidden) { layer()->setHidden(hidden); }
bool UIView::clipsToBounds() const { return layer()->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer()->setMasksToBounds(clips); }

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

void UIView::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
    overrideStyle_ = style;
    setNeedsDisplay();
}

UITraitCollection UIView::traitCollection() const {
    // The first style that is not Unspecified wins: own override, then owning controller's, then
    // the superview's chain.
    if (overrideStyle_ != UIUserInterfaceStyle::Unspecified) return {overrideStyle_};
    if (auto controller = owningController_.lock()) {
        const auto style = controller->overrideUserInterfaceStyle();
        if (style != UIUserInterfaceStyle::Unspecified) return {style};
    }
    if (auto parent = superview()) return parent->traitCollection();
    // Reached only at a root with no override anywhere above.
    return {UIScreen::main().systemUserInterfaceStyle()};
}

// Tree ----------------------------------------------------------------------------------------

void UIView::detachFromSuperview() {
    // With no live parent only the layer is detached.
    if (auto parent = superview_.lock()) {
        auto& siblings = parent->subviews_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [this](const std::shared_ptr<UIView>& v) { return v.get() == this; }),
                       siblings.end());
    }
    layer()->removeFromSuperlayer();
    superview_.reset();
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, std::size_t index) {
    // A view cannot hold itself or one of its ancestors.
    if (!view || view.get() == this || isDescendantOfView(*view)) return;
    // A local copy keeps the view alive while detached, since the caller's reference may be the
    // sibling entry that detachFromSuperview erases.
    const auto keep = view;
    // Taken before detaching so didMoveToWindow fires only when the window really changes; a move
    // inside one window fires only didMoveToSuperview.
    const auto oldWindow = keep->window();
    keep->detachFromSuperview();
    // Clamped after detaching, so re-inserting an own subview sees the shorter list: [A, B, C]
    // inserting A at 3 becomes [B, C] and index 2, giving [B, C, A].
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = sharedAs<UIView>();
    syncSublayerOrder(keep);
    keep->didMoveToSuperview();
    if (oldWindow != keep->window()) keep->notifyMovedToWindow();
    // Marking it again now schedules its pending layout with the new window, since a mark made
    // outside a window scheduled nothing.
    if (keep->needsLayout_) keep->setNeedsLayout();
}

// Needs view already in subviews_; otherwise nothing happens.
void UIView::syncSublayerOrder(const std::shared_ptr<UIView>& view) {
    // Keep the subview's layer just below the layer of the subview in front of it.
    const auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The frontmost subview's layer goes on top of the sublayers.
    if (it + 1 == subviews_.end()) {
        layer()->addSublayer(view->layer());
    } else {
        layer()->insertSublayerBelow(view->layer(), *(*(it + 1))->layer());
    }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubviewAt(view, subviews_.size()); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    // Re-inserting an own subview counts its old place out first.
    insertSubviewAt(view, index);
}

// Only the order changes; no move callbacks fire. A view that is not a subview is ignored.
void UIView::bringSubviewToFront(const UIView& view) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const std::shared_ptr<UIView>& v) { return v.get() == &view; });
    if (it == subviews_.end()) return;
    const auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    layer()->addSublayer(keep->layer());
}

void UIView::sendSubviewToBack(const UIView& view) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const std::shared_ptr<UIView>& v) { return v.get() == &view; });
    if (it == subviews_.end()) return;
    const auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    layer()->insertSublayer(keep->layer(), 0);
}

void UIView::removeFromSuperview() {
    // A view with no superview is left alone and gets no callbacks.
    if (superview_.expired()) return;
    // Keeps this view alive through the callbacks below, as the superview may have held the only
    // strong reference.
    const auto keep = sharedAs<UIView>();
    const auto oldWindow = window();
    detachFromSuperview();
    didMoveToSuperview();
    // Fires for the whole subtree, since none of it is in a window any more.
    if (oldWindow) notifyMovedToWindow();
}

void UIView::notifyMovedToWindow() {
    didMoveToWindow();
    // Iterates a copy so a callback that adds or removes subviews cannot disturb the loop.
    const auto children = subviews_;
    for (const auto& view : children) view->notifyMovedToWindow();
}

std::shared_ptr<UIView> UIView::viewWithTag(std::int64_t tag) {
    // Pre-order: this view is checked before its subviews, so with the default tag 0 a search for
    // 0 returns this view.
    if (tag_ == tag) return sharedAs<UIView>();
    for (const auto& view : subviews_) {
        if (auto found = view->viewWithTag(tag)) return found;
    }
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView& view) const {
    // Starts at this view, so a view counts as its own descendant.
    for (const UIView* v = this; v;) {
        if (v == &view) return true;
        const auto parent = v->superview_.lock();
        v = parent.get();
    }
    return false;
}

std::shared_ptr<UIWindow> UIView::window() const {
    std::shared_ptr<const UIView> root;
    for (auto parent = superview(); parent; parent = parent->superview()) root = parent;
    if (!root) {
        // A root window must have a live owning shared_ptr for the pointer below to be formed;
        // otherwise null is returned.
        if (!dynamic_cast<const UIWindow*>(this) || weak_from_this().expired()) return nullptr;
        root = sharedAs<const UIView>();
    }
    // A root that is not a UIWindow yields null from the cast.
    return std::const_pointer_cast<UIWindow>(std::dynamic_pointer_cast<const UIWindow>(root));
}

// Layout --------------------------------------------------------------------------------------

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    // Outside a window the mark is only stored; insertSubviewAt schedules it later.
    if (auto w = window()) w->scheduleLayout();
}

void UIView::layoutIfNeeded() {
    // Keeps this view alive if layoutSubviews or a controller callback removes it from its parent.
    const auto keep = weak_from_this().lock();
    if (needsLayout_) layoutPass();
    // Children are laid out after the parent, so frames the parent just set are in place first; a
    // copy guards against tree changes.
    const auto children = subviews_;
    for (const auto& view : children) view->layoutIfNeeded();
}

void UIView::layoutPass() {
    // Cleared before the callbacks, so a setNeedsLayout raised during them leaves the view marked
    // for a later pass.
    needsLayout_ = false;
    const auto controller = owningController_.lock();
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) {
        controller->layoutChildViews();
        controller->viewDidLayoutSubviews();
    }
}

CGSize UIView::sizeThatFits(CGSize size) const {
    (void)size;
    // The default ignores the proposed size and keeps the current one, so sizeToFit changes
    // nothing unless overridden.
    return bounds().size;
}

void UIView::sizeToFit() {
    const CGRect f = frame();
    setFrame({f.origin, sizeThatFits(f.size)});
}

UIEdgeInsets UIView::safeAreaInsets() const {
    const auto w = window();
    if (!w) return {};
    const UIEdgeInsets insets = w->windowSafeAreaInsets();
    // A null view converts to the root window's coordinates.
    const CGRect r = convertRectToView(bounds(), nullptr);
    const CGRect wb = w->bounds();
    // Window 390x844 with top inset 47 and bottom 34: a view at y 20, height 100 gets top max(0,
    // 47 - 20) = 27 and bottom max(0, 120 - 810) = 0.
    return {std::max(0.0, insets.top - r.minY()), std::max(0.0, insets.left - r.minX()),
            std::max(0.0, r.maxY() - (wb.height() - insets.bottom)), std::max(0.0, r.maxX() - (wb.width() - insets.right))};
}

// Drawing -------------------------------------------------------------------------------------

void UIView::drawRect(const CGRect& rect) { (void)rect; }

void UIView::setNeedsDisplay() {
    needsDisplay_ = true;
    layer()->setNeedsDisplay();
}

void UIView::drawInContext(quartzcore::CGContext& context) {
    // Saved so a draw nested inside another restores the outer context afterwards.
    auto* previous = currentContext();
    currentContext() = &context;
    drawRect(bounds());
    currentContext() = previous;
    // Cleared only after drawRect returns.
    needsDisplay_ = false;
}

// Hit testing and coordinates -----------------------------------------------------------------

UISemanticContentAttribute UIView::appearanceSemanticContentAttribute() { return appearanceDirection(); }

void UIView::setAppearanceSemanticContentAttribute(UISemanticContentAttribute attribute) {
    appearanceDirection() = attribute;
}

CGRect UIView::placedSubviewFrame(const CGRect& frame) const {
    if (!laysOutRightToLeft()) return frame;
    const CGRect b = bounds();
    // Mirrors x across the bounds: bounds 0 to 300 and a frame at x 10, width 50 places it at 0 +
    // 300 - 60 = 240; y and size are kept.
    return {b.minX() + b.maxX() - frame.maxX(), frame.minY(), frame.width(), frame.height()};
}

CGRect UIView::placedFrame() const {
    const auto parent = superview();
    return parent ? parent->placedSubviewFrame(frame()) : frame();
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01) and points outside
    // the bounds end the search for this whole subtree.
    if (isHidden() || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) return nullptr;
    // Walks from the frontmost subview, so the top one wins where subviews overlap.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& view = *it;
        const CGRect f = placedSubviewFrame(view->frame());
        const CGRect b = view->bounds();
        // Into the subview's space: subtract its placed origin, then add its bounds origin.
        const CGPoint inView{point.x - f.origin.x + b.origin.x, point.y - f.origin.y + b.origin.y};
        if (auto hit = view->hitTest(inView)) return hit;
    }
    return sharedAs<UIView>();
}

bool UIView::pointInside(CGPoint point) const { return bounds().contains(point); }

CGPoint UIView::pointToRoot(CGPoint p) const {
    std::shared_ptr<const UIView> parent;
    for (const UIView* v = this; (parent = v->superview()); v = parent.get()) {
        const CGRect f = parent->placedSubviewFrame(v->frame());
        const CGRect b = v->bounds();
        // Out of the view's space: the inverse of hitTest's step, applied from this view up to the
        // root.
        p = {p.x - b.origin.x + f.origin.x, p.y - b.origin.y + f.origin.y};
    }
    return p;
}

CGPoint UIView::pointFromRoot(CGPoint p) const {
    std::vector<const UIView*> chain;
    std::shared_ptr<const UIView> parent;
    // Collects the chain from this view up to just below the root, then applies it root first.
    for (const UIView* v = this; (parent = v->superview()); v = parent.get()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const CGRect f = (*it)->placedFrame();
        const CGRect b = (*it)->bounds();
        p = {p.x - f.origin.x + b.origin.x, p.y - f.origin.y + b.origin.y};
    }
    return p;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    const CGPoint root = pointToRoot(point);
    return view ? view->pointFromRoot(root) : root;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    // A null view means `point` is already in root coordinates.
    const CGPoint root = view ? view->pointToRoot(point) : point;
    return pointFromRoot(root);
}

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    // Only the origin is converted; the size is kept as is.
    return {convertPointToView(rect.origin, view), rect.size};
}

// Responder chain and storyboard --------------------------------------------------------------

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A controller's root view passes events to its controller before the superview.
    if (auto controller = owningController_.lock()) return controller;
    return superview();
}

bool UIView::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "backgroundColor") {
        if (value.isNil()) {
            setBackgroundColor(std::nullopt);
        } else if (auto color = value.asColor()) {
            setBackgroundColor(*color);
        } else {
            return false;
        }
        return true;
    }
    if (key == "alpha") {
        if (auto number = value.asDouble()) return setAlpha(*number), true;
        return false;
    }
    if (key == "hidden") {
        if (auto flag = value.asBool()) return setHidden(*flag), true;
        return false;
    }
    if (key == "tag") {
        if (auto number = value.asInteger()) return setTag(*number), true;
        return false;
    }
    if (key == "clipsToBounds" || key == "layer.masksToBounds") {
        if (auto flag = value.asBool()) return setClipsToBounds(*flag), true;
        return false;
    }
    if (key == "userInteractionEnabled") {
        if (auto flag = value.asBool()) return setUserInteractionEnabled(*flag), true;
        return false;
    }
    if (key == "contentMode") {
        // Integers 0 to 12 are used directly; other values are tried as a name next.
        if (auto number = value.asInteger(); number && *number >= 0 && *number <= 12) {
            setContentMode(static_cast<UIViewContentMode>(*number));
            return true;
        }
        if (auto name = value.asString()) {
            if (auto mode = contentModeNamed(*name)) return setContentMode(*mode), true;
        }
        return false;
    }
    if (key == "layer.cornerRadius") {
        if (auto number = value.asDouble()) return layer()->setCornerRadius(*number), true;
        return false;
    }
    if (key == "layer.borderWidth") {
        if (auto number = value.asDouble()) return layer()->setBorderWidth(*number), true;
        return false;
    }
    if (key == "layer.borderColor") {
        if (value.isNil()) return layer()->setBorderColor(std::nullopt), true;
        if (auto color = value.asColor()) return layer()->setBorderColor(*color), true;
        return false;
    }
    // Keys not handled here go to the responder.
    return UIResponder::setInspectable(key, value);
}

// Animation -----------------------------------------------------------------------------------

void UIView::animate(double duration, double delay, UIViewAnimationOptions options,
                     const std::function<void()>& animations, std::function<void(bool)> completion) {
    const UIViewAnimation animation{duration, delay, options};
    // Told before `animations` runs, so an observer can record the model as it was.
    if (const auto& observer = animationObserver()) observer(animation);
    if (animations) animations();
    if (const auto& observer = animationsAppliedObserver()) observer(animation);
    if (completion) {
        // Negative delay or duration counts as zero; completion is moved into the task and always
        // gets true.
        dispatch::MainQueue::shared().asyncAfter(std::max(0.0, delay) + std::max(0.0, duration),
                                                 [completion = std::move(completion)] { completion(true); });
    }
}

void UIView::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    // No delay and no options.
    animate(duration, 0, UIViewAnimationOptions::None, animations, std::move(completion));
}

void UIView::setAnimationObserver(std::function<void(const UIViewAnimation&)> observer) {
    animationObserver() = std::move(observer);
}

void UIView::setAnimationsAppliedObserver(std::function<void(const UIViewAnimation&)> observer) {
    animationsAppliedObserver() = std::move(observer);
}

}  // namespace platform::uikit
