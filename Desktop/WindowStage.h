#pragma once

#include "Desktop/ModelPainter.h"
#include "Desktop/SheetDismissal.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

namespace platform::webkit {
class WKWebView;
}

namespace pravix::desktop {

class FadeAnimator;

// The GTK widget that shows one model window: it paints the model with ModelPainter, holds the
// real web view widgets of the window's web views at their frames, stacked between the painted
// slices, and turns pointer input into the model's touches.
//
// Clicks: the model's hit test decides, so only the topmost presented screen under the pointer
// takes input, never one a presentation covers. A click that lands in a web view is left to the
// page; any other is taken: a hot spot the host drew there (an alert button, a tab) runs its
// action, else the hit view gets touchesBegan and, on release, touchesEnded (buttons, table and
// collection rows act on those). The wheel scrolls the model's scroll view under the pointer, and
// is never passed on to a page beneath. A downward drag on a sheet, or Escape, closes the sheet
// (SheetDismissal); a drag over a list is no tap on a row.
// The allocated size is the model window's size: a resize tells the model (screen metrics, then
// the window's transition to the new size) on the main queue. Main thread only.
class WindowStage {
public:
    WindowStage(std::shared_ptr<platform::uikit::UIWindow> window, FadeAnimator* fades);
    ~WindowStage();
    WindowStage(const WindowStage&) = delete;
    WindowStage& operator=(const WindowStage&) = delete;

    GtkWidget* widget() const { return widget_; }
    const std::shared_ptr<platform::uikit::UIWindow>& window() const { return window_; }
    const ModelPainter& painter() const { return painter_; }

    // Puts the web views where the model has them now and asks for a new frame, when a layer
    // changed, a page moved or something is animating since the last one; otherwise it leaves
    // the window as drawn.
    void sync();
    // How many frames sync() has asked for (for tests).
    std::uint64_t framesAsked() const { return framesAsked_; }

    // Pointer input in window coordinates. press answers false when the point belongs to a page.
    bool press(platform::uikit::CGPoint point, int clicks);
    void release(platform::uikit::CGPoint point);
    void cancelPress();
    // A drag of the pressed pointer, and its end (or its cancellation: `point` absent).
    void drag(platform::uikit::CGPoint point);
    void endDrag(std::optional<platform::uikit::CGPoint> point);
    // The wheel: false when a page under the pointer should have it.
    bool scroll(platform::uikit::CGPoint point, double dx, double dy);
    // Escape: true when it closed (or tried to close) a sheet.
    bool escape();

    // GTK's calls into the widget.
    void measure(bool horizontal, int* minimum, int* natural) const;
    void allocate(int width, int height);
    void snapshot(GtkSnapshot* snapshot);
    void pointerMoved(platform::uikit::CGPoint point) { pointer_ = point; }
    platform::uikit::CGPoint pointer() const { return pointer_; }

private:
    struct Child {
        std::weak_ptr<platform::webkit::WKWebView> webView;
        GtkWidget* widget = nullptr;  // valid while webView is alive
        WebViewPlacement placement;
    };

    bool childIsLive(const Child& child) const;
    void ensureTicking();
    void resizeModel(int width, int height);
    // Scrolls the list under the press with the pointer; false when the movement, or what is left of
    // it past the list's top, is not the list's (no list, or a pull down from its top).
    bool dragList(platform::uikit::CGPoint point);

    std::shared_ptr<platform::uikit::UIWindow> window_;
    FadeAnimator* fades_;
    ModelPainter painter_;
    SheetDismissal sheets_;
    GtkWidget* widget_ = nullptr;
    std::vector<Child> children_;
    std::weak_ptr<platform::uikit::UIView> pressedView_;
    std::optional<HotSpot> pressedHotSpot_;
    platform::uikit::CGPoint pressPoint_;
    platform::uikit::CGPoint lastDragPoint_;
    std::weak_ptr<platform::uikit::UIScrollView> draggedList_;
    platform::uikit::CGPoint pointer_;
    unsigned tickId_ = 0;
    std::uint64_t drawnChanges_ = UINT64_MAX;  // the layers' change count when sync last drew
    std::uint64_t framesAsked_ = 0;
    std::optional<std::pair<int, int>> pendingResize_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pravix::desktop
