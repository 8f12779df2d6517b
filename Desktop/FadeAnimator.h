#pragma once

#include "Platform/UIKit/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pravix::desktop {

// Shows the UI model's view animations as movement on screen. The model jumps to the final values
// when an animation's block runs; this remembers every view's alpha, frame and corner radius just
// before and compares them just after, and for the views that the block changed it gives the
// values in between until the animation's time is over (on the main queue's clock): alpha
// linearly, frame and corner radius along the animation's curve (ease in, ease out, both, or
// linear). A view whose model value changes again meanwhile shows the model's value.
// Installs itself as the UI model's animation observers while it lives. Main thread only.
class FadeAnimator {
public:
    using WindowsProvider = std::function<std::vector<std::shared_ptr<platform::uikit::UIWindow>>()>;

    // Where a moving view is shown now: its frame in its superview's bounds space, and the corner
    // radius of its layer.
    struct Geometry {
        platform::uikit::CGRect frame;
        double cornerRadius = 0;
    };

    explicit FadeAnimator(WindowsProvider windows);
    ~FadeAnimator();
    FadeAnimator(const FadeAnimator&) = delete;
    FadeAnimator& operator=(const FadeAnimator&) = delete;

    // Forgets finished animations.
    void update();
    // The alpha to show for `view` now, when it is fading.
    std::optional<double> displayedAlpha(const platform::uikit::UIView& view) const;
    // The geometry to show for `view` now, when it is moving.
    std::optional<Geometry> displayedGeometry(const platform::uikit::UIView& view) const;
    bool isAnimating() const { return !fades_.empty() || !moves_.empty() || !pending_.empty(); }

private:
    struct Before {
        std::weak_ptr<platform::uikit::UIView> view;
        double alpha = 1;
        Geometry geometry;
    };
    struct Snapshot {
        double start = 0;
        double duration = 0;
        platform::uikit::UIViewAnimationOptions options = platform::uikit::UIViewAnimationOptions::None;
        std::vector<Before> views;
    };
    struct Fade {
        std::weak_ptr<platform::uikit::UIView> view;
        double from = 1;
        double to = 1;
        double start = 0;
        double duration = 0;
    };
    struct Move {
        std::weak_ptr<platform::uikit::UIView> view;
        Geometry from;
        Geometry to;
        double start = 0;
        double duration = 0;
        platform::uikit::UIViewAnimationOptions options = platform::uikit::UIViewAnimationOptions::None;
    };

    void animationStarted(const platform::uikit::UIViewAnimation& animation);
    void animationsApplied();

    WindowsProvider windows_;
    std::vector<Snapshot> pending_;  // animations whose block runs now, the innermost last
    std::map<const platform::uikit::UIView*, Fade> fades_;
    std::map<const platform::uikit::UIView*, Move> moves_;
};

}  // namespace pravix::desktop
