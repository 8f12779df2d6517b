#pragma once

#include "Platform/UIKit/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pravix::desktop {

// Shows the UI model's alpha animations as fades. The model jumps to the final values when an
// animation starts; this remembers every view's alpha just before, and for the views whose alpha
// the animation changed it gives the value in between until the animation's time is over (on
// the main queue's clock, linear). Only alpha is animated; frames jump.
// Installs itself as the UI model's animation observer while it lives. Main thread only.
class FadeAnimator {
public:
    using WindowsProvider = std::function<std::vector<std::shared_ptr<platform::uikit::UIWindow>>()>;

    explicit FadeAnimator(WindowsProvider windows);
    ~FadeAnimator();
    FadeAnimator(const FadeAnimator&) = delete;
    FadeAnimator& operator=(const FadeAnimator&) = delete;

    // Takes in animations started since the last call and forgets finished fades.
    void update();
    // The alpha to show for `view` now, when it is fading.
    std::optional<double> displayedAlpha(const platform::uikit::UIView& view) const;
    bool isAnimating() const { return !fades_.empty() || !pending_.empty(); }

private:
    struct Snapshot {
        double start = 0;
        double duration = 0;
        std::vector<std::pair<std::weak_ptr<platform::uikit::UIView>, double>> alphas;
    };
    struct Fade {
        std::weak_ptr<platform::uikit::UIView> view;
        double from = 1;
        double to = 1;
        double start = 0;
        double duration = 0;
    };

    void animationStarted(const platform::uikit::UIViewAnimation& animation);

    WindowsProvider windows_;
    std::vector<Snapshot> pending_;
    std::map<const platform::uikit::UIView*, Fade> fades_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pravix::desktop
