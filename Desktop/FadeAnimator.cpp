/*
 * Turns the UI model's instant animation blocks into values that change over time on screen. The
 * constructor hooks the model's start and applied observers. At start, a Snapshot of every view's
 * alpha and geometry across all windows is pushed onto pending_. When the block has been applied,
 * the innermost Snapshot is popped, and each view whose values changed gets a Fade or a Move keyed
 * by its address. displayedAlpha and displayedGeometry read the main queue's clock to give the
 * value for now, and update drops entries whose time is up or whose view is gone.
 */
#include "Desktop/FadeAnimator.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIWindow.h"

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using uikit::CGRect;
using uikit::UIViewAnimationOptions;

namespace {

FadeAnimator::Geometry geometryOf(const uikit::UIView& view)
{
    return FadeAnimator::Geometry{view.frame(), view.layer()->cornerRadius()};
}

bool sameGeometry(const FadeAnimator::Geometry& a, const FadeAnimator::Geometry& b)
{
    return a.frame == b.frame && a.cornerRadius == b.cornerRadius;
}

template <class Before>
void collect(const std::shared_ptr<uikit::UIView>& view, std::vector<Before>& out)
{
    // Depth-first: the view, then each subview's whole subtree.
    out.push_back(Before{view, view->alpha(), geometryOf(*view)});
    for (const auto& subview : view->subviews()) {
        collect(subview, out);
    }
}

// One coordinate of a cubic Bézier from (0, 0) to (1, 1) with control values a and b.
double bezier(double t, double a, double b)
{
    const double u = 1 - t;
    // Bernstein form with end points 0 and 1; at t = 0.5 with a = 0.42 and b = 0.58 it gives
    // 0.1575 + 0.2175 + 0.125 = 0.5.
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// The share of the way covered after `progress` of the time, along the animation's timing curve
// (the platform's: ease in-out 0.42/0.58, ease in 0.42, ease out 0.58).
double eased(double progress, UIViewAnimationOptions options)
{
    double x1 = 0.42;
    double x2 = 0.58;
    double y1 = 0;
    double y2 = 1;
    // Linear needs no curve: the share equals the time share.
    if (hasFlag(options, UIViewAnimationOptions::CurveLinear)) {
        return progress;
    }
    if (hasFlag(options, UIViewAnimationOptions::CurveEaseIn)) {
        // Ease in keeps (0.42, 0) and moves the second control point to (1, 1); ease out below
        // moves the first to (0, 0).
        x2 = 1;
    } else if (hasFlag(options, UIViewAnimationOptions::CurveEaseOut)) {
        x1 = 0;
    }
    // x(t) grows with t: find the t where it reaches `progress`, then read y there.
    double low = 0;
    double high = 1;
    // Bisection: 40 halvings narrow t to within 2^-40, since x(t) only grows.
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        (bezier(middle, x1, x2) < progress ? low : high) = middle;
    }
    // For ease in-out at progress 0.5, symmetry gives t = 0.5, and y = 3·0.5·0.25·1 + 0.125 = 0.5.
    return bezier((low + high) / 2, y1, y2);
}

// Linear blend: between(10, 20, 0.25) is 12.5.
double between(double from, double to, double share) { return from + (to - from) * share; }

}  // namespace

FadeAnimator::FadeAnimator(WindowsProvider windows) : windows_(std::move(windows))
{
    // The observers capture this, so the destructor clears them before the object goes away.
    uikit::UIView::setAnimationObserver([this](const uikit::UIViewAnimation& animation) { animationStarted(animation); });
    uikit::UIView::setAnimationsAppliedObserver([this](const uikit::UIViewAnimation&) { animationsApplied(); });
}

FadeAnimator::~FadeAnimator()
{
    uikit::UIView::setAnimationObserver(nullptr);
    uikit::UIView::setAnimationsAppliedObserver(nullptr);
}

void FadeAnimator::animationStarted(const uikit::UIViewAnimation& animation)
{
    Snapshot snapshot;
    // A negative delay counts as none.
    snapshot.start = MainQueue::shared().now() + std::max(0.0, animation.delay);
    snapshot.duration = animation.duration;
    snapshot.options = animation.options;
    // An animation without duration is still matched with its block, and then shows nothing.
    if (animation.duration > 0) {
        for (const auto& window : windows_()) {
            collect(window, snapshot.views);
        }
    }
    // Pushed even when empty so that the applied callback pops the snapshot matching its own
    // block.
    pending_.push_back(std::move(snapshot));
}

void FadeAnimator::animationsApplied()
{
    if (pending_.empty()) {
        return;
    }
    // The back is the innermost block, since nested blocks start after and are applied before
    // their outer one.
    const Snapshot snapshot = std::move(pending_.back());
    pending_.pop_back();
    for (const Before& before : snapshot.views) {
        const auto view = before.view.lock();
        if (!view) {
            continue;
        }
        if (view->alpha() != before.alpha) {
            // A fade already under way starts from where it is now.
            const double from = displayedAlpha(*view).value_or(before.alpha);
            // This replaces any earlier fade of the same view, starting from the alpha it shows
            // now.
            fades_[view.get()] = Fade{view, from, view->alpha(), snapshot.start, snapshot.duration};
        }
        const Geometry now = geometryOf(*view);
        if (!sameGeometry(now, before.geometry)) {
            // As with alpha, a move already under way continues from its shown geometry rather
            // than jumping back.
            const Geometry from = displayedGeometry(*view).value_or(before.geometry);
            moves_[view.get()] = Move{view, from, now, snapshot.start, snapshot.duration, snapshot.options};
        }
    }
}

void FadeAnimator::update()
{
    const double now = MainQueue::shared().now();
    // An entry is over once its view is destroyed or its start plus duration has passed.
    const auto over = [now](const auto& entry) {
        return entry.second.view.expired() || now >= entry.second.start + entry.second.duration;
    };
    std::erase_if(fades_, over);
    std::erase_if(moves_, over);
}

std::optional<double> FadeAnimator::displayedAlpha(const uikit::UIView& view) const
{
    const auto found = fades_.find(&view);
    if (found == fades_.end() || found->second.view.expired()) {
        return std::nullopt;
    }
    const Fade& fade = found->second;
    // Before the start (during a delay) progress is 0, so the old value shows; from 0 to 1 with
    // start 10, duration 0.5 and now 10.25 gives 0.5.
    const double progress = std::clamp((MainQueue::shared().now() - fade.start) / fade.duration, 0.0, 1.0);
    return fade.from + (fade.to - fade.from) * progress;
}

std::optional<FadeAnimator::Geometry> FadeAnimator::displayedGeometry(const uikit::UIView& view) const
{
    const auto found = moves_.find(&view);
    if (found == moves_.end() || found->second.view.expired()) {
        return std::nullopt;
    }
    const Move& move = found->second;
    // The view was placed anew since: the model's place holds.
    if (!sameGeometry(geometryOf(view), move.to)) {
        return std::nullopt;  // placed anew since: the model's place holds
    }
    const double progress = std::clamp((MainQueue::shared().now() - move.start) / move.duration, 0.0, 1.0);
    // Frame and corner radius follow the curve, while alpha uses plain progress.
    const double share = eased(progress, move.options);
    const CGRect& a = move.from.frame;
    const CGRect& b = move.to.frame;
    return Geometry{CGRect{between(a.minX(), b.minX(), share), between(a.minY(), b.minY(), share),
                        between(a.width(), b.width(), share), between(a.height(), b.height(), share)},
        between(move.from.cornerRadius, move.to.cornerRadius, share)};
}

}  // namespace pravix::desktop
