#include "Desktop/WindowStage.h"

#include "Desktop/FadeAnimator.h"
#include "Desktop/WebKitGtkEngine.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Device.h"
#include "Platform/QuartzCore/LayerChanges.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/WebKit/WKWebView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace {

// The stage's GTK type: a plain widget whose work is done by its WindowStage.
struct PravixStage {
    GtkWidget parent_instance;
    pravix::desktop::WindowStage* owner;
};

struct PravixStageClass {
    GtkWidgetClass parent_class;
};

GObjectClass* stageParentClass = nullptr;

pravix::desktop::WindowStage* ownerOf(GtkWidget* widget)
{
    return reinterpret_cast<PravixStage*>(widget)->owner;
}

void stageMeasure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int*, int*)
{
    if (auto* owner = ownerOf(widget)) {
        owner->measure(orientation == GTK_ORIENTATION_HORIZONTAL, minimum, natural);
    } else {
        *minimum = 0;
        *natural = 0;
    }
}

void stageSizeAllocate(GtkWidget* widget, int width, int height, int)
{
    if (auto* owner = ownerOf(widget)) {
        owner->allocate(width, height);
    }
}

void stageSnapshot(GtkWidget* widget, GtkSnapshot* snapshot)
{
    if (auto* owner = ownerOf(widget)) {
        owner->snapshot(snapshot);
    }
}

void stageDispose(GObject* object)
{
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        gtk_widget_unparent(child);
    }
    stageParentClass->dispose(object);
}

void stageClassInit(gpointer klass, gpointer)
{
    stageParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = stageMeasure;
    widgetClass->size_allocate = stageSizeAllocate;
    widgetClass->snapshot = stageSnapshot;
    G_OBJECT_CLASS(klass)->dispose = stageDispose;
}

void stageInstanceInit(GTypeInstance* instance, gpointer)
{
    auto* stage = reinterpret_cast<PravixStage*>(instance);
    stage->owner = nullptr;
    gtk_widget_set_focusable(GTK_WIDGET(stage), TRUE);
    gtk_widget_set_overflow(GTK_WIDGET(stage), GTK_OVERFLOW_HIDDEN);
}

GType stageType()
{
    static const GType type = g_type_register_static_simple(GTK_TYPE_WIDGET, g_intern_static_string("PravixStage"),
        sizeof(PravixStageClass), stageClassInit, sizeof(PravixStage), stageInstanceInit, static_cast<GTypeFlags>(0));
    return type;
}

}  // namespace

namespace pravix::desktop {

namespace uikit = platform::uikit;
using uikit::CGPoint;
using uikit::CGRect;

namespace {

bool isInsideWebView(const std::shared_ptr<uikit::UIView>& hit)
{
    for (auto view = hit; view; view = view->superview()) {
        if (dynamic_cast<platform::webkit::WKWebView*>(view.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

bool isInsideScrollView(const std::shared_ptr<uikit::UIView>& hit)
{
    for (auto view = hit; view; view = view->superview()) {
        if (dynamic_cast<uikit::UIScrollView*>(view.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

// The nearest list (scroll view) that holds `hit`, if any.
std::shared_ptr<uikit::UIScrollView> enclosingScrollView(const std::shared_ptr<uikit::UIView>& hit)
{
    for (auto view = hit; view; view = view->superview()) {
        if (auto scrollView = std::dynamic_pointer_cast<uikit::UIScrollView>(view)) {
            return scrollView;
        }
    }
    return nullptr;
}

// Moves the list's content by (dx, dy) points, within its ends; false when it cannot move so.
bool scrollContent(uikit::UIScrollView& scrollView, double dx, double dy)
{
    const auto inset = scrollView.contentInset();
    const auto size = scrollView.bounds().size;
    const auto content = scrollView.contentSize();
    const double maxX = std::max(-inset.left, content.width - size.width + inset.right);
    const double maxY = std::max(-inset.top, content.height - size.height + inset.bottom);
    const CGPoint offset = scrollView.contentOffset();
    const CGPoint next{std::clamp(offset.x + dx, -inset.left, maxX), std::clamp(offset.y + dy, -inset.top, maxY)};
    if (next == offset) {
        return false;
    }
    scrollView.setContentOffset(next);
    return true;
}

bool atItsTop(const uikit::UIScrollView& scrollView)
{
    return scrollView.contentOffset().y <= -scrollView.contentInset().top + 0.5;
}

// How far a press may move and still be a tap, in points.
constexpr double kTapSlop = 10;

bool isSelfOrAncestor(const uikit::UIView* candidate, std::shared_ptr<uikit::UIView> view)
{
    for (; view; view = view->superview()) {
        if (view.get() == candidate) {
            return true;
        }
    }
    return false;
}

std::vector<uikit::UITouch> touchAt(CGPoint point, const std::shared_ptr<uikit::UIView>& view, int clicks)
{
    return {uikit::UITouch{point, view, std::max(1, clicks)}};
}

uikit::UIEvent eventNow()
{
    return uikit::UIEvent{platform::dispatch::MainQueue::shared().now()};
}

void onPressed(GtkGestureClick* gesture, int clicks, double x, double y, gpointer data)
{
    auto* stage = static_cast<WindowStage*>(data);
    const bool taken = stage->press(CGPoint{x, y}, clicks);
    gtk_gesture_set_state(GTK_GESTURE(gesture), taken ? GTK_EVENT_SEQUENCE_CLAIMED : GTK_EVENT_SEQUENCE_DENIED);
}

void onReleased(GtkGestureClick*, int, double x, double y, gpointer data)
{
    static_cast<WindowStage*>(data)->release(CGPoint{x, y});
}

void onCancelled(GtkGesture*, GdkEventSequence*, gpointer data)
{
    static_cast<WindowStage*>(data)->cancelPress();
}

void onMotion(GtkEventControllerMotion*, double x, double y, gpointer data)
{
    static_cast<WindowStage*>(data)->pointerMoved(CGPoint{x, y});
}

void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    double x = 0;
    double y = 0;
    if (gtk_gesture_drag_get_start_point(gesture, &x, &y)) {
        static_cast<WindowStage*>(data)->drag(CGPoint{x + dx, y + dy});
    }
}

void onDragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    double x = 0;
    double y = 0;
    if (gtk_gesture_drag_get_start_point(gesture, &x, &y)) {
        static_cast<WindowStage*>(data)->endDrag(CGPoint{x + dx, y + dy});
    }
}

void onDragCancelled(GtkGesture*, GdkEventSequence*, gpointer data)
{
    static_cast<WindowStage*>(data)->endDrag(std::nullopt);
}

gboolean onScroll(GtkEventControllerScroll*, double dx, double dy, gpointer data)
{
    auto* stage = static_cast<WindowStage*>(data);
    return stage->scroll(stage->pointer(), dx, dy) ? TRUE : FALSE;
}

}  // namespace

WindowStage::WindowStage(std::shared_ptr<uikit::UIWindow> window, FadeAnimator* fades)
    : window_(std::move(window)), fades_(fades), painter_(fades), sheets_(window_)
{
    widget_ = GTK_WIDGET(g_object_new(stageType(), nullptr));
    g_object_ref_sink(widget_);
    reinterpret_cast<PravixStage*>(widget_)->owner = this;

    // Capture phase: the model decides before a page widget sees the click.
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(onPressed), this);
    g_signal_connect(click, "released", G_CALLBACK(onReleased), this);
    g_signal_connect(click, "cancel", G_CALLBACK(onCancelled), this);
    gtk_widget_add_controller(widget_, GTK_EVENT_CONTROLLER(click));

    // Grouped with the click: a click the stage claims is also its drag, one left to a page is not.
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag), GTK_PHASE_CAPTURE);
    g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(onDragEnd), this);
    g_signal_connect(drag, "cancel", G_CALLBACK(onDragCancelled), this);
    gtk_widget_add_controller(widget_, GTK_EVENT_CONTROLLER(drag));
    gtk_gesture_group(click, drag);

    // Capture phase: the pointer is known also over a page widget, for the wheel.
    GtkEventController* motion = gtk_event_controller_motion_new();
    gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
    g_signal_connect(motion, "motion", G_CALLBACK(onMotion), this);
    g_signal_connect(motion, "enter", G_CALLBACK(onMotion), this);
    gtk_widget_add_controller(widget_, motion);

    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
    g_signal_connect(wheel, "scroll", G_CALLBACK(onScroll), this);
    gtk_widget_add_controller(widget_, wheel);
}

WindowStage::~WindowStage()
{
    alive_.reset();
    if (tickId_ != 0) {
        gtk_widget_remove_tick_callback(widget_, tickId_);
    }
    reinterpret_cast<PravixStage*>(widget_)->owner = nullptr;
    // Page widgets belong to their engines; they only leave this parent.
    for (const auto& child : children_) {
        if (childIsLive(child)) {
            gtk_widget_unparent(child.widget);
        }
    }
    g_object_unref(widget_);
}

bool WindowStage::childIsLive(const Child& child) const
{
    return !child.webView.expired() && gtk_widget_get_parent(child.widget) == widget_;
}

void WindowStage::sync()
{
    std::vector<Child> next;
    for (auto& placement : painter_.webViews(*window_)) {
        auto* engine = WebKitGtkEngine::of(*placement.webView);
        if (engine == nullptr) {
            continue;  // a web view on another engine has nothing to show
        }
        Child child;
        child.webView = placement.webView;
        child.widget = engine->widget();
        child.placement = std::move(placement);
        child.placement.webView.reset();  // held weakly: the stage must not keep a page alive
        next.push_back(std::move(child));
    }
    // A page that leaves the window (a covered screen, another tab) stays on the stage, hidden:
    // its engine may still open a popup for it (a list of options, a menu) on a message its web
    // process sent before, and GTK cannot place a popup for a widget outside a window (it
    // crashed). The engine takes its widget off the stage when the page goes.
    for (const auto& old : children_) {
        const bool kept = std::any_of(next.begin(), next.end(), [&](const Child& c) { return c.widget == old.widget; });
        if (!kept && childIsLive(old)) {
            gtk_widget_set_child_visible(old.widget, FALSE);
        }
    }
    // The shown children's order is their stacking (and GTK's picking) order; it changes rarely,
    // and moving a page widget for nothing costs a relayout.
    const auto nextShown = [](GtkWidget* widget) {
        while (widget != nullptr && !gtk_widget_get_child_visible(widget)) {
            widget = gtk_widget_get_next_sibling(widget);
        }
        return widget;
    };
    bool inOrder = true;
    GtkWidget* current = nextShown(gtk_widget_get_first_child(widget_));
    for (const auto& child : next) {
        inOrder = inOrder && current == child.widget;
        current = current != nullptr ? nextShown(gtk_widget_get_next_sibling(current)) : nullptr;
    }
    inOrder = inOrder && current == nullptr;
    for (const auto& child : next) {
        GtkWidget* parent = gtk_widget_get_parent(child.widget);
        if (parent != widget_) {
            if (parent != nullptr) {
                gtk_widget_unparent(child.widget);
            }
            gtk_widget_set_parent(child.widget, widget_);
        }
        gtk_widget_set_child_visible(child.widget, TRUE);
        if (!inOrder) {
            gtk_widget_insert_before(child.widget, widget_, nullptr);  // appended in turn: paint order
        }
        gtk_widget_set_opacity(child.widget, std::clamp(child.placement.opacity, 0.0, 1.0));
    }
    const bool samePlaces = next.size() == children_.size()
        && std::equal(next.begin(), next.end(), children_.begin(), [](const Child& a, const Child& b) {
               return a.widget == b.widget && a.placement.frame == b.placement.frame
                   && a.placement.visible == b.placement.visible && a.placement.opacity == b.placement.opacity;
           });
    children_ = std::move(next);
    const std::uint64_t changes = platform::quartzcore::layerChangeCount();
    // A fade or a drawn animation changes what is shown without changing a layer.
    const bool moving = painter_.wantsFrames() || (fades_ != nullptr && fades_->isAnimating());
    if (samePlaces && inOrder && changes == drawnChanges_ && !moving) {
        return;  // nothing new to place or draw
    }
    drawnChanges_ = changes;
    ++framesAsked_;
    gtk_widget_queue_allocate(widget_);
    gtk_widget_queue_draw(widget_);
}

void WindowStage::measure(bool horizontal, int* minimum, int* natural) const
{
    const auto size = window_->bounds().size;
    *minimum = 120;
    *natural = std::max(*minimum, static_cast<int>(std::lround(horizontal ? size.width : size.height)));
}

void WindowStage::allocate(int width, int height)
{
    for (const auto& child : children_) {
        if (!childIsLive(child)) {
            continue;
        }
        const CGRect& frame = child.placement.frame;
        int minWidth = 0;
        int minHeight = 0;
        gtk_widget_measure(child.widget, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
        gtk_widget_measure(child.widget, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);
        GtkAllocation allocation{static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
            std::max(minWidth, static_cast<int>(std::lround(frame.width()))),
            std::max(minHeight, static_cast<int>(std::lround(frame.height())))};
        gtk_widget_size_allocate(child.widget, &allocation, -1);
    }
    const auto size = window_->bounds().size;
    if (std::lround(size.width) != width || std::lround(size.height) != height) {
        resizeModel(width, height);
    }
}

void WindowStage::resizeModel(int width, int height)
{
    // Not during GTK's layout: the model's transition runs controller code, which may change
    // the widget tree.
    const bool queued = pendingResize_.has_value();
    pendingResize_ = std::make_pair(width, height);
    if (queued) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const int scale = gtk_widget_get_scale_factor(widget_);
    platform::dispatch::MainQueue::shared().async([this, alive, scale] {
        if (alive.expired() || !pendingResize_) {
            return;
        }
        const auto [w, h] = *pendingResize_;
        pendingResize_.reset();
        auto& device = platform::foundation::Device::current();
        device.setMainScreen({static_cast<double>(w), static_cast<double>(h), static_cast<double>(scale)});
        window_->transitionToSize({static_cast<double>(w), static_cast<double>(h)});
        sync();
    });
}

void WindowStage::snapshot(GtkSnapshot* snapshot)
{
    const double width = gtk_widget_get_width(widget_);
    const double height = gtk_widget_get_height(widget_);
    if (fades_ != nullptr) {
        fades_->update();
    }
    const std::size_t slices = painter_.webViews(*window_).size() + 1;
    painter_.beginFrame(static_cast<double>(g_get_monotonic_time()) / 1e6);
    for (std::size_t slice = 0; slice < slices; ++slice) {
        graphene_rect_t area = GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &area);
        painter_.paintSlice(cr, *window_, slice);
        cairo_destroy(cr);
        if (slice < children_.size() && childIsLive(children_[slice])) {
            const CGRect& visible = children_[slice].placement.visible;
            graphene_rect_t clip = GRAPHENE_RECT_INIT(static_cast<float>(visible.minX()), static_cast<float>(visible.minY()),
                static_cast<float>(visible.width()), static_cast<float>(visible.height()));
            gtk_snapshot_push_clip(snapshot, &clip);
            gtk_widget_snapshot_child(widget_, children_[slice].widget, snapshot);
            gtk_snapshot_pop(snapshot);
        }
    }
    painter_.endFrame();
    if (slices != children_.size() + 1) {
        // The model gained or lost a page since the last sync; place them for the next frame.
        std::weak_ptr<bool> alive = alive_;
        platform::dispatch::MainQueue::shared().async([this, alive] {
            if (!alive.expired()) {
                sync();
            }
        });
    }
    if (painter_.wantsFrames() || (fades_ != nullptr && fades_->isAnimating())) {
        ensureTicking();
    }
}

void WindowStage::ensureTicking()
{
    if (tickId_ != 0) {
        return;
    }
    tickId_ = gtk_widget_add_tick_callback(
        widget_,
        [](GtkWidget* widget, GdkFrameClock*, gpointer data) -> gboolean {
            auto* stage = static_cast<WindowStage*>(data);
            const bool moving =
                stage->painter_.wantsFrames() || (stage->fades_ != nullptr && stage->fades_->isAnimating());
            gtk_widget_queue_draw(widget);
            if (!moving) {
                stage->tickId_ = 0;
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
}

bool WindowStage::press(CGPoint point, int clicks)
{
    pressPoint_ = point;
    lastDragPoint_ = point;
    pressedView_.reset();
    pressedHotSpot_.reset();
    draggedList_.reset();
    const auto hit = window_->hitTest(point);
    if (isInsideWebView(hit)) {
        sheets_.cancel();  // a drag on a page is the page's own
        return false;
    }
    draggedList_ = enclosingScrollView(hit);
    // The topmost drawn control under the point wins, if the model's hit lands on what owns it.
    const auto& spots = painter_.hotSpots();
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
        const auto owner = it->owner.lock();
        if (owner && it->rect.contains(point) && isSelfOrAncestor(owner.get(), hit)) {
            pressedHotSpot_ = *it;
            sheets_.pressed(point, hit);
            return true;
        }
    }
    sheets_.pressed(point, hit);
    if (hit) {
        pressedView_ = hit;
        hit->touchesBegan(touchAt(point, hit, clicks), eventNow());
    }
    return true;
}

void WindowStage::release(CGPoint point)
{
    if (sheets_.isPulling()) {
        return;  // the drag's end decides
    }
    if (pressedHotSpot_) {
        const HotSpot spot = *pressedHotSpot_;
        pressedHotSpot_.reset();
        if (spot.rect.contains(point) && spot.action) {
            spot.action();
        }
        return;
    }
    if (const auto view = pressedView_.lock()) {
        pressedView_.reset();
        view->touchesEnded(touchAt(point, view, 1), eventNow());
    }
}

void WindowStage::cancelPress()
{
    pressedHotSpot_.reset();
    if (const auto view = pressedView_.lock()) {
        pressedView_.reset();
        view->touchesCancelled(touchAt(pointer_, view, 1), eventNow());
    }
}

void WindowStage::drag(CGPoint point)
{
    const auto view = pressedView_.lock();
    // A press that pulls a sheet, or that moves over a list (which would scroll on the phone), is
    // no tap: what it began on hears no click.
    const bool moved = std::hypot(point.x - pressPoint_.x, point.y - pressPoint_.y) > kTapSlop;
    if (moved && !sheets_.isPulling() && dragList(point)) {
        // The list took the whole movement.
    } else if (!sheets_.dragged(point) && !(moved && view && isInsideScrollView(view))) {
        return;
    }
    pressedHotSpot_.reset();
    if (view) {
        pressedView_.reset();
        view->touchesCancelled(touchAt(point, view, 1), eventNow());
    }
}

void WindowStage::endDrag(std::optional<CGPoint> point)
{
    if (point) {
        sheets_.released(*point);
    } else {
        sheets_.cancel();
    }
}

bool WindowStage::dragList(CGPoint point)
{
    const auto list = draggedList_.lock();
    const CGPoint last = lastDragPoint_;
    lastDragPoint_ = point;
    if (!list) {
        return false;
    }
    const double dx = point.x - last.x;
    const double dy = point.y - last.y;
    // As on the phone: the content follows the pointer, and a pull down from its top is the
    // sheet's (or nothing, outside a sheet).
    if (dy > 0 && atItsTop(*list)) {
        return false;
    }
    const double before = list->contentOffset().y;
    scrollContent(*list, -dx, -dy);
    // What the list could not take of a move down (one motion may carry it past the top, on a
    // loaded machine a long way) pulls the sheet: the pull counts from where the top was reached.
    const double rest = dy > 0 ? dy - (before - list->contentOffset().y) : 0;
    sheets_.restartPullAt(CGPoint{point.x, point.y - rest});
    return rest < 0.5;
}

bool WindowStage::escape()
{
    cancelPress();
    return sheets_.escape();
}

bool WindowStage::scroll(CGPoint point, double dx, double dy)
{
    const auto hit = window_->hitTest(point);
    if (isInsideWebView(hit)) {
        return false;
    }
    for (auto view = hit; view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<uikit::UIScrollView>(view);
        if (!scrollView) {
            continue;
        }
        // One wheel step moves about three lines of a list.
        constexpr double step = 40;
        if (!scrollContent(*scrollView, dx * step, dy * step)) {
            continue;  // at its end: an enclosing list may still move
        }
        return true;
    }
    // Nothing here moves; the page a screen covers must not move instead.
    return true;
}

}  // namespace pravix::desktop
