#pragma once

#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <memory>

namespace pravix::desktop {

// The desktop's ways of closing a sheet, which the phone closes by pulling it down: the Escape
// key, and a downward drag that starts on the sheet (outside any page in it, which keeps its own
// drags). While the drag lasts the sheet follows the pointer down; released far enough down it
// closes through the presentation's own gesture (so its delegate and the screens' callbacks are
// told), otherwise it goes back. Full-screen presentations, alerts and toasts are never closed
// this way, nor a sheet that is modal in presentation. A drag over a list in the sheet scrolls
// the list while it is not at its top; only from the top does pulling down move the sheet. Main thread only.
class SheetDismissal {
public:
    // Past this many points down, a press becomes a pull.
    static constexpr double pullStart = 10;
    // A pull closes the sheet when released this far down, or a quarter of the sheet's height
    // when that is less.
    static constexpr double closingDistance = 120;

    explicit SheetDismissal(std::shared_ptr<platform::uikit::UIWindow> window);

    // Escape: closes the topmost presentation when it is a sheet. True when the key was used,
    // also when the sheet refused to go.
    bool escape();

    // A press at `point` (window coordinates) that the model's hit test gave to `hit`.
    void pressed(platform::uikit::CGPoint point, const std::shared_ptr<platform::uikit::UIView>& hit);
    // The pointer, still pressed, is at `point`. True while the press pulls a sheet: it is no
    // longer a click.
    bool dragged(platform::uikit::CGPoint point);
    // The content under the press (a list) moved with it up to `point`: a pull starts from here.
    void restartPullAt(platform::uikit::CGPoint point)
    {
        if (!pulling_) {
            start_ = point;
        }
    }
    // The press ended at `point`. True when it was a pull (the sheet closes or goes back).
    bool released(platform::uikit::CGPoint point);
    // The press was taken away: the sheet goes back.
    void cancel();

    bool isPulling() const { return pulling_; }

private:
    void putBack();

    std::shared_ptr<platform::uikit::UIWindow> window_;
    std::weak_ptr<platform::uikit::UIViewController> sheet_;
    platform::uikit::CGPoint start_;
    double restingY_ = 0;
    bool pulling_ = false;
};

}  // namespace pravix::desktop
