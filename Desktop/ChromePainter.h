#pragma once

#include "Desktop/PaintContext.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"

#include <memory>
#include <string>

namespace platform::safariservices {
class SFSafariViewController;
}

namespace pravix::desktop {

// The parts of the screen that the UI model keeps as state only and the host draws itself: tab
// bars, navigation bars, alerts and action sheets, the stand-in page of the in-app browser, and
// the dimming behind a sheet. Each is painted in the bounds space of its controller's view, and
// each control becomes a hot spot that acts on the model (select a tab, go back, run a bar button,
// choose an alert action, close the browser view).
class ChromePainter {
public:
    // Painted before the view's subviews: bars and the browser's stand-in page.
    static void paintUnderContent(PaintContext& context, platform::uikit::UIView& view,
        const std::shared_ptr<platform::uikit::UIViewController>& controller);
    // Painted after them: alerts.
    static void paintOverContent(PaintContext& context, platform::uikit::UIView& view,
        const std::shared_ptr<platform::uikit::UIViewController>& controller);
    // Whether the controller's own subviews are left out (the host draws the whole alert).
    static bool replacesContent(const std::shared_ptr<platform::uikit::UIViewController>& controller);
    // What the browser view's stand-in page says: whether the page went to the web browser, is
    // still on its way, or could not be opened (and why).
    static std::string browserStandInMessage(const platform::safariservices::SFSafariViewController& browser);
    // The shade laid over the window before a presented sheet's view, in window coordinates.
    static void paintSheetDimming(PaintContext& context, const platform::uikit::UIView& window,
        const platform::uikit::UIView& presentedView);
};

}  // namespace pravix::desktop
