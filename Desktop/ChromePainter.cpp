#include "Desktop/ChromePainter.h"

#include "Desktop/CairoDrawing.h"
#include "Desktop/TextPainter.h"
#include "Desktop/ViewContentPainter.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pravix::desktop {

namespace uikit = platform::uikit;
using uikit::CGRect;
using uikit::Color;

namespace {

// Shared fill of every bar, almost opaque.
const Color kBarColor{0.97, 0.97, 0.97, 0.98};
const Color kHairline{0, 0, 0, 0.3};
// Tint of unselected tabs and of action-sheet text.
const Color kInactive{0.56, 0.56, 0.58, 1};

// The hairline is a filled band half a point tall, from y to y + 0.5, rather than a stroke.
void hairline(cairo_t* cr, double x, double y, double width)
{
    cairo_rectangle(cr, x, y, width, 0.5);
    cairodraw::setColor(cr, kHairline);
    cairo_fill(cr);
}

// `rect` as a right-to-left view shows it inside `area`: mirrored across the area's middle.
CGRect placed(const uikit::UIView& view, const CGRect& area, const CGRect& rect)
{
    // A left-to-right view gets the rect unchanged.
    if (!view.laysOutRightToLeft()) {
        return rect;
    }
    // Mirroring keeps y and size and reflects x across the area. In an area from 0 to 320, a rect
    // from 8 to 98 lands from 222 to 312, again 8 points from the edge.
    return CGRect{area.minX() + area.maxX() - rect.maxX(), rect.minY(), rect.width(), rect.height()};
}

std::string barButtonTitle(const uikit::UIBarButtonItem& item)
{
    // An explicit title wins over the system item. A system item with no case below, or no item
    // kind at all, gives an empty title.
    if (item.title) {
        return *item.title;
    }
    if (item.systemItem) {
        switch (*item.systemItem) {
        case uikit::UIBarButtonSystemItem::Done:
            return "Done";
        case uikit::UIBarButtonSystemItem::Cancel:
            return "Cancel";
        case uikit::UIBarButtonSystemItem::Close:
            return "Close";
        case uikit::UIBarButtonSystemItem::Add:
            return "+";
        }
    }
    return "";
}

void paintTabBar(PaintContext& context, uikit::UIView& view, const std::shared_ptr<uikit::UITabBarController>& tabs)
{
    cairo_t* cr = context.cr;
    const CGRect bounds = view.bounds();
    const double bottomInset = view.safeAreaInsets().bottom;
    // The bar grows by the bottom safe-area inset, but tab slots keep to its top tabBarHeight,
    // above that inset.
    const double barHeight = uikit::UITabBarController::tabBarHeight + bottomInset;
    const CGRect bar{bounds.minX(), bounds.maxY() - barHeight, bounds.width(), barHeight};
    cairo_rectangle(cr, bar.minX(), bar.minY(), bar.width(), bar.height());
    cairodraw::setColor(cr, kBarColor);
    cairo_fill(cr);
    hairline(cr, bar.minX(), bar.minY(), bar.width());

    const auto& controllers = tabs->viewControllers();
    // With no tabs, only the empty bar and its hairline are drawn.
    if (controllers.empty()) {
        return;
    }
    // Tabs share the width equally: three tabs on a 375-point bar are 125 points each.
    const double itemWidth = bar.width() / static_cast<double>(controllers.size());
    // The hot spots are owned by this view; shared_from_this needs the view to be held by a
    // shared_ptr already.
    const auto owner = std::static_pointer_cast<uikit::UIView>(view.shared_from_this());
    std::weak_ptr<uikit::UITabBarController> weakTabs = tabs;
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const auto& item = controllers[i]->tabBarItem();
        // The first tab at the leading edge: the right one in a right-to-left screen.
        const CGRect slot = placed(view, bar, CGRect{bar.minX() + itemWidth * static_cast<double>(i), bar.minY(),
            itemWidth, uikit::UITabBarController::tabBarHeight});
        const bool selected = i == tabs->selectedIndex();
        const Color tint = selected ? uikit::UIColor::systemBlue() : kInactive;
        std::optional<uikit::UIImage> image;
        if (item.imageName) {
            image = uikit::UIImage::named(*item.imageName);
        }
        // The label falls back from the tab item's title to the controller's title, then to an
        // empty string.
        const std::string title = item.title.value_or(controllers[i]->title().value_or(""));
        if (image) {
            ViewContentPainter::drawImage(context, *image, CGRect{slot.midX() - 12.5, slot.minY() + 5, 25, 25},
                uikit::UIViewContentMode::ScaleAspectFit);
        }
        TextStyle style{uikit::UIFont::systemFont(10), tint, uikit::NSTextAlignment::Center, 1, true};
        // With an image, a 25-point icon sits 5 points down, with a 10-point title 31 points down
        // in a 14-point row. Without one, a 13-point title is centred in the whole slot.
        const CGRect titleBox = image ? CGRect{slot.minX(), slot.minY() + 31, slot.width(), 14}
                                      : CGRect{slot.minX(), slot.minY(), slot.width(), slot.height()};
        if (!image) {
            style.font = uikit::UIFont::systemFont(13);
        }
        TextPainter::draw(cr, title, titleBox, style);
        context.addHotSpot(slot, owner, [weakTabs, i] {
                if (auto strong = weakTabs.lock()) {
                    strong->userSelectTab(i);
                }
            });
    }
}

void paintNavigationBar(PaintContext& context, uikit::UIView& view,
    const std::shared_ptr<uikit::UINavigationController>& navigation)
{
    // A hidden bar draws nothing and adds no hot spots.
    if (navigation->isNavigationBarHidden()) {
        return;
    }
    cairo_t* cr = context.cr;
    const CGRect bounds = view.bounds();
    const double top = view.safeAreaInsets().top;
    const double height = uikit::UINavigationController::navigationBarHeight;
    // The fill reaches up through the top safe-area inset, while the bar's content rect starts
    // below it.
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), top + height);
    cairodraw::setColor(cr, kBarColor);
    cairo_fill(cr);
    // The hairline takes the bar's last half point.
    hairline(cr, bounds.minX(), bounds.minY() + top + height - 0.5, bounds.width());

    const CGRect bar{bounds.minX(), bounds.minY() + top, bounds.width(), height};
    const auto topController = navigation->topViewController();
    // With no top controller, the bar stays empty of title and buttons.
    if (!topController) {
        return;
    }
    const auto owner = std::static_pointer_cast<uikit::UIView>(view.shared_from_this());
    const auto& item = topController->navigationItem();
    const std::string title = item.title.value_or(topController->title().value_or(""));
    // The title is centred, with 90 points kept clear on each side for the buttons.
    TextPainter::draw(cr, title, bar.insetBy(90, 0),
        TextStyle{uikit::UIFont::boldSystemFont(17), uikit::UIColor::label(), uikit::NSTextAlignment::Center, 1, true});

    // The bar's leading and trailing buttons trade sides in a right-to-left screen.
    const bool mirrored = view.laysOutRightToLeft();
    const TextStyle buttonStyle{uikit::UIFont::systemFont(17), uikit::UIColor::systemBlue(),
        mirrored ? uikit::NSTextAlignment::Right : uikit::NSTextAlignment::Left, 1, true};
    std::weak_ptr<uikit::UINavigationController> weakNavigation = navigation;
    // The leading slot shows the item's own left button if it has one. Otherwise a back button
    // appears only when there is a controller below the top one to go back to.
    if (item.leftBarButtonItem) {
        const CGRect box = placed(view, bar, CGRect{bar.minX() + 8, bar.minY(), 90, bar.height()});
        TextPainter::draw(cr, barButtonTitle(*item.leftBarButtonItem), box, buttonStyle);
        // The closure captures the bar button item and runs its action only if one is set.
        context.addHotSpot(box, owner, [button = item.leftBarButtonItem] {
            if (button->action) {
                button->action();
            }
        });
    } else if (navigation->viewControllers().size() > 1) {
        const CGRect box = placed(view, bar, CGRect{bar.minX() + 8, bar.minY(), 90, bar.height()});
        TextPainter::draw(cr, mirrored ? "Back \u203A" : "\u2039 Back", box, buttonStyle);
        // Back pops with animation, if the navigation controller still exists.
        context.addHotSpot(box, owner, [weakNavigation] {
            if (auto strong = weakNavigation.lock()) {
                strong->popViewController(true);
            }
        });
    }
    if (item.rightBarButtonItem) {
        // The trailing box is 90 wide and ends 8 points before the bar's right edge, mirrored like
        // the leading one; its text alignment flips with the direction.
        const CGRect box = placed(view, bar, CGRect{bar.maxX() - 98, bar.minY(), 90, bar.height()});
        TextStyle right = buttonStyle;
        right.alignment = mirrored ? uikit::NSTextAlignment::Left : uikit::NSTextAlignment::Right;
        TextPainter::draw(cr, barButtonTitle(*item.rightBarButtonItem), box, right);
        context.addHotSpot(box, owner, [button = item.rightBarButtonItem] {
            if (button->action) {
                button->action();
            }
        });
    }
}

void paintBrowserStandIn(PaintContext& context, uikit::UIView& view,
    const std::shared_ptr<platform::safariservices::SFSafariViewController>& browser)
{
    cairo_t* cr = context.cr;
    const CGRect bounds = view.bounds();
    // The page covers the whole view in white. The bar is 44 points tall below the top safe-area
    // inset, and its fill reaches up through the inset.
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairodraw::setColor(cr, uikit::UIColor::white());
    cairo_fill(cr);
    const double top = view.safeAreaInsets().top;
    const CGRect bar{bounds.minX(), bounds.minY() + top, bounds.width(), 44};
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), top + 44);
    cairodraw::setColor(cr, kBarColor);
    cairo_fill(cr);
    hairline(cr, bounds.minX(), bar.maxY() - 0.5, bounds.width());

    const CGRect done = placed(view, bar, CGRect{bar.minX() + 8, bar.minY(), 80, bar.height()});
    TextPainter::draw(cr, "Done", done,
        TextStyle{uikit::UIFont::boldSystemFont(17), uikit::UIColor::systemBlue(),
            view.laysOutRightToLeft() ? uikit::NSTextAlignment::Right : uikit::NSTextAlignment::Left, 1, true});
    std::weak_ptr<platform::safariservices::SFSafariViewController> weakBrowser = browser;
    // Done dismisses the browser view with animation, if it still exists.
    context.addHotSpot(done, std::static_pointer_cast<uikit::UIView>(view.shared_from_this()), [weakBrowser] {
        if (auto strong = weakBrowser.lock()) {
            strong->dismissViewController(true);
        }
    });
    // The message box sits 24 points in from each side, 40 below the bar, and 160 tall; its text
    // is red only when the hand-over failed.
    const CGRect message{bounds.minX() + 24, bar.maxY() + 40, bounds.width() - 48, 160};
    TextPainter::draw(cr, ChromePainter::browserStandInMessage(*browser), message,
        TextStyle{uikit::UIFont::systemFont(15),
            browser->handOver() == platform::safariservices::BrowserHandOver::Failed ? uikit::UIColor::systemRed()
                                                                                     : uikit::UIColor::secondaryLabel(),
            uikit::NSTextAlignment::Center, 0, false});
}

void paintAlert(PaintContext& context, uikit::UIView& view, const std::shared_ptr<uikit::UIAlertController>& alert)
{
    cairo_t* cr = context.cr;
    const CGRect bounds = view.bounds();
    // A 20% black veil over the whole view lies behind the box.
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_fill(cr);

    const bool sheet = alert->preferredStyle() == uikit::UIAlertControllerStyle::ActionSheet;
    // An action sheet is up to 400 wide with 8-point margins, an alert up to 270 with 16: on a
    // 375-wide view an alert is 270 wide with 238 for text.
    const double width = sheet ? std::min(bounds.width() - 16, 400.0) : std::min(bounds.width() - 32, 270.0);
    const double textWidth = width - 32;
    const TextStyle titleStyle{uikit::UIFont::boldSystemFont(sheet ? 13 : 17),
        sheet ? kInactive : uikit::UIColor::label(), uikit::NSTextAlignment::Center, 0, false};
    const TextStyle messageStyle{uikit::UIFont::systemFont(13), sheet ? kInactive : uikit::UIColor::label(),
        uikit::NSTextAlignment::Center, 0, false};
    const auto title = alert->title();
    const auto message = alert->message();
    const double titleHeight = title ? TextPainter::measure(*title, titleStyle, textWidth).height : 0;
    const double messageHeight = message ? TextPainter::measure(*message, messageStyle, textWidth).height : 0;
    // The text block is 20 above, the title, 4 between title and message when both exist, the
    // message, then 20 below; it is zero when there is neither. A title 21 tall and a message 32
    // tall give 97.
    const double textHeight = (title || message) ? 20 + titleHeight + (title && message ? 4 : 0) + messageHeight + 20 : 0;

    const auto& actions = alert->actions();
    constexpr double buttonHeight = 44;
    // Only an alert with exactly two actions puts them on one row. Every other case stacks one
    // 44-point row per action, so with the 97 above and two actions, the alert is 141 tall.
    const bool sideBySide = !sheet && actions.size() == 2;
    const std::size_t rows = sideBySide ? 1 : actions.size();
    const double height = textHeight + buttonHeight * static_cast<double>(rows);
    const double x = bounds.minX() + (bounds.width() - width) / 2;
    // A sheet sits 8 points above the bottom safe-area inset, while an alert is centred
    // vertically.
    const double y = sheet ? bounds.maxY() - height - 8 - view.safeAreaInsets().bottom
                           : bounds.minY() + (bounds.height() - height) / 2;
    const CGRect box{x, y, width, height};
    cairodraw::roundedRect(cr, box, 14);
    cairo_set_source_rgba(cr, 0.96, 0.96, 0.96, 0.98);
    cairo_fill(cr);

    double textY = y + 20;
    if (title) {
        // Each text box gets one point of slack over the measured height.
        TextPainter::draw(cr, *title, CGRect{x + 16, textY, textWidth, titleHeight + 1}, titleStyle);
        textY += titleHeight + 4;
    }
    if (message) {
        TextPainter::draw(cr, *message, CGRect{x + 16, textY, textWidth, messageHeight + 1}, messageStyle);
    }

    const auto owner = std::static_pointer_cast<uikit::UIView>(view.shared_from_this());
    std::weak_ptr<uikit::UIAlertController> weakAlert = alert;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const double buttonWidth = sideBySide ? width / 2 : width;
        // Side by side, the first action is at the leading edge: the right one in a right-to-left screen.
        const CGRect button = placed(view, box, CGRect{x + (sideBySide ? buttonWidth * static_cast<double>(i) : 0),
            y + textHeight + (sideBySide ? 0 : buttonHeight * static_cast<double>(i)), buttonWidth, buttonHeight});
        // Each button gets a hairline along its top edge.
        hairline(cr, button.minX(), button.minY(), button.width());
        // The divider between side-by-side buttons is drawn with the second one, on its leading
        // side, which is its right edge in a right-to-left view.
        if (sideBySide && i == 1) {
            cairo_rectangle(cr, view.laysOutRightToLeft() ? button.maxX() - 0.5 : button.minX(), button.minY(), 0.5,
                button.height());
            cairodraw::setColor(cr, kHairline);
            cairo_fill(cr);
        }
        const auto& action = actions[i];
        // Destructive actions are red and cancel actions bold, each set by its own check.
        const Color color = action.style == uikit::UIAlertActionStyle::Destructive ? uikit::UIColor::systemRed()
                                                                                     : uikit::UIColor::systemBlue();
        const uikit::UIFont font = action.style == uikit::UIAlertActionStyle::Cancel ? uikit::UIFont::boldSystemFont(17)
                                                                                       : uikit::UIFont::systemFont(17);
        TextPainter::draw(cr, action.title, button.insetBy(8, 0), TextStyle{font, color, uikit::NSTextAlignment::Center, 1, true});
        // A tap passes the action's index to the alert, if the alert still exists.
        context.addHotSpot(button, owner, [weakAlert, i] {
            if (auto strong = weakAlert.lock()) {
                strong->tapAction(i);
            }
        });
    }
}

}  // namespace

std::string ChromePainter::browserStandInMessage(const platform::safariservices::SFSafariViewController& browser)
{
    const std::string url = browser.url().absoluteString();
    switch (browser.handOver()) {
    case platform::safariservices::BrowserHandOver::Pending:
        return "Opening this page in your web browser…\n" + url;
    case platform::safariservices::BrowserHandOver::Opened:
        return "This page opened in your web browser:\n" + url;
    case platform::safariservices::BrowserHandOver::Failed:
        // Failed leaves the switch for the shared return, which adds the failure reason after a
        // blank line; a value matching no case ends there too.
        break;
    }
    return "This link could not be opened:\n" + url + "\n\n" + browser.handOverFailure();
}

void ChromePainter::paintUnderContent(PaintContext& context, uikit::UIView& view,
    const std::shared_ptr<uikit::UIViewController>& controller)
{
    // With no controller, there is nothing to draw.
    if (!controller) {
        return;
    }
    // The casts are tried in this order, so a controller matching more than one gets the first
    // painter; any other controller gets nothing.
    if (auto tabs = std::dynamic_pointer_cast<uikit::UITabBarController>(controller)) {
        paintTabBar(context, view, tabs);
    } else if (auto navigation = std::dynamic_pointer_cast<uikit::UINavigationController>(controller)) {
        paintNavigationBar(context, view, navigation);
    } else if (auto browser = std::dynamic_pointer_cast<platform::safariservices::SFSafariViewController>(controller)) {
        paintBrowserStandIn(context, view, browser);
    }
}

void ChromePainter::paintOverContent(PaintContext& context, uikit::UIView& view,
    const std::shared_ptr<uikit::UIViewController>& controller)
{
    // Only alerts paint over the content; a null controller casts to null and paints nothing.
    if (auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(controller)) {
        paintAlert(context, view, alert);
    }
}

bool ChromePainter::replacesContent(const std::shared_ptr<uikit::UIViewController>& controller)
{
    // True only for alerts, which paintAlert draws whole.
    return std::dynamic_pointer_cast<uikit::UIAlertController>(controller) != nullptr;
}

void ChromePainter::paintSheetDimming(PaintContext& context, const uikit::UIView& window,
    const uikit::UIView& presentedView)
{
    // Only a sheet leaves part of the window above it uncovered.
    if (!presentedView.owningViewController() || presentedView.frame().minY() <= 0) {
        // A view with no owning controller, or one whose frame starts at or above the window's
        // top, gets no shade.
        return;
    }
    // The shade covers the whole window bounds at 25% black.
    const CGRect area = window.bounds();
    cairo_rectangle(context.cr, area.minX(), area.minY(), area.width(), area.height());
    cairo_set_source_rgba(context.cr, 0, 0, 0, 0.25);
    cairo_fill(context.cr);
}

}  // namespace pravix::desktop
