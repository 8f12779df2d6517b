#include "Desktop/FadeAnimator.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIWindow.h"

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;

namespace {

void collectAlphas(const std::shared_ptr<uikit::UIView>& view,
    std::vector<std::pair<std::weak_ptr<uikit::UIView>, double>>& out)
{
    out.emplace_back(view, view->alpha());
    for (const auto& subview : view->subviews()) {
        collectAlphas(subview, out);
    }
}

}  // namespace

FadeAnimator::FadeAnimator(WindowsProvider windows) : windows_(std::move(windows))
{
    uikit::UIView::setAnimationObserver([this](const uikit::UIViewAnimation& animation) { animationStarted(animation); });
}

FadeAnimator::~FadeAnimator()
{
    alive_.reset();
    uikit::UIView::setAnimationObserver(nullptr);
}

void FadeAnimator::animationStarted(const uikit::UIViewAnimation& animation)
{
    if (animation.duration <= 0) {
        return;
    }
    Snapshot snapshot;
    snapshot.start = MainQueue::shared().now() + std::max(0.0, animation.delay);
    snapshot.duration = animation.duration;
    for (const auto& window : windows_()) {
        collectAlphas(window, snapshot.alphas);
    }
    pending_.push_back(std::move(snapshot));
    // The animation block runs right after this call; compare once it has.
    std::weak_ptr<bool> alive = alive_;
    MainQueue::shared().async([this, alive] {
        if (!alive.expired()) {
            update();
        }
    });
}

void FadeAnimator::update()
{
    for (const auto& snapshot : pending_) {
        for (const auto& [weakView, before] : snapshot.alphas) {
            const auto view = weakView.lock();
            if (!view || view->alpha() == before) {
                continue;
            }
            // A fade already under way starts from where it is now.
            double from = before;
            if (auto current = displayedAlpha(*view)) {
                from = *current;
            }
            fades_[view.get()] = Fade{view, from, view->alpha(), snapshot.start, snapshot.duration};
        }
    }
    pending_.clear();
    const double now = MainQueue::shared().now();
    std::erase_if(fades_, [now](const auto& entry) {
        return entry.second.view.expired() || now >= entry.second.start + entry.second.duration;
    });
}

std::optional<double> FadeAnimator::displayedAlpha(const uikit::UIView& view) const
{
    const auto found = fades_.find(&view);
    if (found == fades_.end() || found->second.view.expired()) {
        return std::nullopt;
    }
    const Fade& fade = found->second;
    const double progress = std::clamp((MainQueue::shared().now() - fade.start) / fade.duration, 0.0, 1.0);
    return fade.from + (fade.to - fade.from) * progress;
}

}  // namespace pravix::desktop
