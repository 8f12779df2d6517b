/*
 * Tests alerts, the share sheet and the general pasteboard on the UIKitTest fixture, whose drain()
 * runs queued main-queue work. Alerts and the share sheet accept a choice only while presented,
 * and their handlers run only after the dismissal has finished, so code inside a handler finds the
 * presenter free again and may present the next controller. The pasteboard test checks that every
 * change, clearing included, raises the change count and reaches the observer.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIPasteboard.h"

namespace uikit_test {
namespace {

class AlertTest : public UIKitTest {};

TEST_F(AlertTest, ActionHandlerRunsAfterTheAlertHasGone) {
    auto screen = std::make_shared<UIViewController>();
    auto alert = UIAlertController::create("Error", "Could not save.");
    auto next = UIAlertController::create("Info", "Next");
    bool nextShown = false;
    alert->addAction({"Cancel", UIAlertActionStyle::Cancel, nullptr});
    alert->addAction({"OK", UIAlertActionStyle::Default, [&](const UIAlertAction& action) {
                          EXPECT_EQ(action.title, "OK");
                          // Inside the handler the dismissal is complete: the screen no longer
                          // presents anything and the alert is not visible.
                          EXPECT_EQ(screen->presentedViewController(), nullptr);
                          EXPECT_FALSE(alert->isVisible());
                          // Presenting from the handler works: the screen is free again.
                          screen->presentViewController(next, true, [&] { nextShown = true; });
                      }});
    EXPECT_FALSE(alert->tapAction(1));  // not presented yet

    screen->presentViewController(alert, true);
    drain();
    // Index 1 is OK; the tap is accepted because the alert is now presented, and it only starts
    // the dismissal.
    ASSERT_TRUE(alert->tapAction(1));
    EXPECT_FALSE(alert->tapAction(0));  // one choice per alert
    // The OK handler has not run yet, so the alert is still the presented controller until the
    // queued dismissal is drained.
    EXPECT_EQ(screen->presentedViewController(), alert);
    // This drain finishes the dismissal, runs the OK handler, and completes the presentation of
    // next that the handler started.
    drain();
    EXPECT_TRUE(nextShown);
    EXPECT_EQ(screen->presentedViewController(), next);
}

TEST_F(AlertTest, AlertsLieOverThePresenterAndKeepTitleMessageAndActions) {
    auto alert = UIAlertController::create("Photo Library Access Denied", "Please enable access.");
    alert->addAction({"Cancel", UIAlertActionStyle::Cancel, nullptr});
    alert->addAction({"Settings", UIAlertActionStyle::Default, nullptr});
    EXPECT_EQ(alert->title(), "Photo Library Access Denied");
    EXPECT_EQ(alert->message(), "Please enable access.");
    EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::Alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].style, UIAlertActionStyle::Cancel);

    auto screen = std::make_shared<UIViewController>();
    screen->loadViewIfNeeded();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    screen->presentViewController(alert, true);
    drain();
    // Presenting an alert leaves its presenter visible.
    EXPECT_TRUE(screen->isVisible());
    // Index 2 is past the two actions, so the tap is refused.
    EXPECT_FALSE(alert->tapAction(2));
}

TEST_F(AlertTest, ShareSheetRecordsItemsAndCompletesAfterDismissal) {
    auto screen = std::make_shared<UIViewController>();
    auto sheet = std::make_shared<UIActivityViewController>(
        std::vector<UIActivityViewController::ActivityItem>{std::string("Crafted just for you!")});
    sheet->setExcludedActivityTypes({UIActivityTypeAirDrop});
    std::optional<std::string> chosen;
    bool completed = false;
    // The handler runs after the sheet has been dismissed, which is why presentedViewController is
    // already null inside it.
    sheet->setCompletionWithItemsHandler([&](std::optional<std::string> type, bool done) {
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        chosen = std::move(type);
        completed = done;
    });
    EXPECT_EQ(sheet->popoverPresentationController(), nullptr);  // a phone
    // A sheet that was never presented refuses to finish and calls no handler.
    EXPECT_FALSE(sheet->finish("copy", true));

    screen->presentViewController(sheet, true);
    drain();
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "Crafted just for you!");
    // finish is accepted now that the sheet is presented, but the handler still waits for the
    // drain below.
    EXPECT_TRUE(sheet->finish("com.apple.UIKit.activity.CopyToPasteboard", true));
    drain();
    EXPECT_EQ(chosen, "com.apple.UIKit.activity.CopyToPasteboard");
    EXPECT_TRUE(completed);
}

TEST_F(AlertTest, ShareSheetIsAPopoverOnAPad) {
    // Switching the device idiom to pad is what makes a newly built sheet carry a popover
    // controller and use the popover style.
    platform::foundation::Device::current().setUserInterfaceIdiom(platform::foundation::UserInterfaceIdiom::Pad);
    UIActivityViewController sheet({});
    ASSERT_NE(sheet.popoverPresentationController(), nullptr);
    EXPECT_EQ(sheet.modalPresentationStyle(), UIModalPresentationStyle::Popover);
}

TEST_F(AlertTest, PasteboardKeepsTheTextAndTellsItsObserver) {
    auto& pasteboard = UIPasteboard::general();
    std::vector<std::optional<std::string>> seen;
    pasteboard.setChangeObserver([&](const std::optional<std::string>& text) { seen.push_back(text); });
    // The general pasteboard is one shared instance, so the count is checked relative to its value
    // before this test.
    const auto before = pasteboard.changeCount();
    pasteboard.setString("a prompt");
    pasteboard.setString(std::nullopt);
    // The observer is removed before the checks, so the lambda, which refers to the local vector
    // seen, is not called after the test ends.
    pasteboard.setChangeObserver(nullptr);
    // setString(nullopt) counts as a change too: two calls, two increments, and the observer sees
    // both values in order.
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"a prompt", std::nullopt}));
    EXPECT_FALSE(pasteboard.string().has_value());
}

}  // namespace
}  // namespace uikit_test
