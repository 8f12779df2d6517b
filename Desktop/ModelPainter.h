#pragma once

#include "Desktop/ImageSurfaceCache.h"
#include "Desktop/PaintContext.h"
#include "Platform/UIKit/UIWindow.h"

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::quartzcore {
class CALayer;
}
namespace platform::webkit {
class WKWebView;
}

namespace pravix::desktop {

class FadeAnimator;

// Where a web view of the model is shown, in window coordinates.
struct WebViewPlacement {
    std::shared_ptr<platform::webkit::WKWebView> webView;
    platform::uikit::CGRect frame;
    platform::uikit::CGRect visible;  // the part inside clipping ancestors
    double opacity = 1;
};

// Draws a model window with cairo: the layer tree back to front, each layer's shadow,
// background, content, view content, sublayers and border, with opacity, clipping and masks.
//
// Web views are real widgets, so the drawing is cut into slices at them: slice 0 is everything
// behind the first web view, slice k everything between web view k-1 and web view k, and the
// host stacks slice 0, web view 0, slice 1, web view 1, ... so that views above a page (a spinner,
// a toast, an alert) cover it. webViews() and paintSlice() apply the same visibility rules.
// Main thread only.
class ModelPainter {
public:
    explicit ModelPainter(const FadeAnimator* fades = nullptr);

    // The web views shown in the window, back to front.
    std::vector<WebViewPlacement> webViews(platform::uikit::UIWindow& window) const;

    // A frame is beginFrame, paintSlice for each slice, endFrame. `time` drives what moves by
    // itself (spinners), in seconds.
    void beginFrame(double time);
    // Paints one slice with `cr` in window coordinates (1 unit = 1 point).
    void paintSlice(cairo_t* cr, platform::uikit::UIWindow& window, std::size_t slice);
    void endFrame();

    // The controls the host drew in the last frame, in paint order.
    const std::vector<HotSpot>& hotSpots() const { return hotSpots_; }
    // Whether the last frame showed something moving (another frame should follow soon).
    bool wantsFrames() const { return wantsFrames_; }

private:
    struct Pass;
    using ViewMap = std::unordered_map<const platform::quartzcore::CALayer*, platform::uikit::UIView*>;

    static ViewMap viewsByLayer(platform::uikit::UIView& root);
    double displayedOpacity(const platform::quartzcore::CALayer& layer, const platform::uikit::UIView* view) const;
    void walk(Pass& pass, const platform::quartzcore::CALayer& layer, bool isWindowChild) const;

    const FadeAnimator* fades_;
    mutable ImageSurfaceCache images_;
    std::vector<HotSpot> hotSpots_;
    double time_ = 0;
    bool wantsFrames_ = false;
};

}  // namespace pravix::desktop
