#pragma once

#include "Desktop/ImageSurfaceCache.h"
#include "Platform/UIKit/UIView.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

namespace pravix::desktop {

// A control the host draws itself (an alert's button, a tab, a bar button): a click inside
// `rect` (window coordinates) runs `action`, provided the model's hit test lands on `owner` or
// inside it, so whatever is drawn above the control also takes its clicks.
struct HotSpot {
    platform::uikit::CGRect rect;
    std::weak_ptr<platform::uikit::UIView> owner;
    std::function<void()> action;
};

// What the painters share during one frame.
struct PaintContext {
    cairo_t* cr = nullptr;
    ImageSurfaceCache* images = nullptr;
    double time = 0;                       // seconds, for content that moves by itself
    bool wantsFrames = false;              // set when something on screen is moving
    platform::uikit::CGPoint origin;       // window position of the current bounds space's origin
    std::vector<HotSpot>* hotSpots = nullptr;

    // `rect` is in the current bounds space.
    void addHotSpot(const platform::uikit::CGRect& rect, std::weak_ptr<platform::uikit::UIView> owner,
        std::function<void()> action)
    {
        if (hotSpots != nullptr) {
            hotSpots->push_back(HotSpot{rect.offsetBy(origin.x, origin.y), std::move(owner), std::move(action)});
        }
    }
};

}  // namespace pravix::desktop
