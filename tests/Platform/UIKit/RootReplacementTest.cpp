// A window's new root replaces the old root's screens: everything presented over it goes too.
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace uikit_test {
namespace {

// Fixture in which each test starts from a visible window whose root is a navigation controller
// wrapping "home", with every RecordingController writing its callbacks into the shared `log`.
class RootReplacementTest : public UIKitTest {
protected:
    // A visible window whose root is a navigation controller around "home".
    void SetUp() override {
        // The base SetUp runs first, so `log` and the test environment exist before any controller
        // is made from them.
        UIKitTest::SetUp();
        window = std::make_shared<UIWindow>();
        home = make("home");
        window->setRootViewController(std::make_shared<UINavigationController>(home));
        window->makeKeyAndVisible();
        // Drains the pending work so home's first appearance is finished before a test presents
        // over it, clears the log or reads it.
        drain();
    }

    std::shared_ptr<RecordingController> make(const std::string& name) {
        // Each controller logs under its own name, so entries read like "sheet.viewWillDisappear"
        // and tests can filter by prefix.
        return std::make_shared<RecordingController>(log, name);
    }

    // An alert presented over `screen` whose action holds `screen`: the cycle that kept screens
    // alive after they had left the window.
    std::shared_ptr<UIAlertController> presentAlertHolding(const std::shared_ptr<RecordingController>& screen) {
        auto alert = UIAlertController::create("Pravix", "Retry?");
        // The action's lambda captures `screen` by shared_ptr, so the alert owns the screen that
        // presents it. Only the framework dropping the presentation can break this cycle.
        alert->addAction({"Retry", UIAlertActionStyle::Default, [screen](const UIAlertAction&) { screen->view(); }});
        screen->presentViewController(alert, false);
        drain();
        return alert;
    }

    // The appearance callbacks in `log`, without the layout passes.
    std::vector<std::string> appearances() const {
        // Keeps entries that contain "Appear" or "Disappear", which covers all four will/did
        // callbacks, and drops every other entry in the log.
        std::vector<std::string> result;
        for (const auto& entry : log) {
            if (entry.find("Appear") != std::string::npos || entry.find("Disappear") != std::string::npos) {
                result.push_back(entry);
            }
        }
        return result;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RecordingController> home;
};

TEST_F(RootReplacementTest, TheOldRootsScreensDisappearTopFirstAndLeaveTheWindow) {
    // The first-run road: a full-screen picker over home, a sheet over the picker.
    auto picker = make("picker");
    // Full screen covers home, so when the root is replaced home is already out of sight and logs
    // no disappear callbacks of its own.
    picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    home->presentViewController(picker, false);
    drain();
    auto sheet = make("sheet");
    picker->presentViewController(sheet, false);
    drain();

    // Cleared so that the comparison below sees only what the root replacement itself produced.
    log.clear();
    auto next = make("next");
    // No drain follows, so every callback expected below has already happened by the time
    // setRootViewController returns.
    window->setRootViewController(next);

    // Home was covered by the picker, so it has nothing more to say; the new root appears last.
    EXPECT_EQ(appearances(), (std::vector<std::string>{"sheet.viewWillDisappear", "picker.viewWillDisappear",
                                                       "sheet.viewDidDisappear", "picker.viewDidDisappear",
                                                       "next.viewWillAppear", "next.viewDidAppear"}));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    EXPECT_EQ(home->view()->window(), nullptr);
    // The old root and both presented views must all be gone from the window's subviews; a
    // leftover view here would still take touches.
    ASSERT_EQ(window->subviews().size(), 1u) << "only the new root's view is left to draw and touch";
    EXPECT_EQ(window->subviews().front(), next->view());
    // A point inside the screen now hits the new root's view, which shows that no presented view
    // still lies on top of it.
    EXPECT_EQ(window->hitTest({100, 400}), next->view());
    EXPECT_EQ(window->topViewController(), next);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(picker->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    // The picker must not be left marked as leaving, or presenting it again below would be refused
    // or would misbehave.
    EXPECT_FALSE(picker->isBeingDismissed());

    // The old screens are not stuck: they can be presented again from the new root.
    next->presentViewController(picker, false);
    drain();
    EXPECT_EQ(next->presentedViewController(), picker);
    EXPECT_TRUE(picker->isVisible());
}

TEST_F(RootReplacementTest, TheOldScreensAreReleasedEvenWhenAnAlertsActionHoldsItsScreen) {
    auto picker = make("picker");
    home->presentViewController(picker, false);
    drain();
    auto alert = presentAlertHolding(picker);
    // Weak pointers watch the three controllers without keeping them alive.
    const std::weak_ptr<UIViewController> watchedHome = home;
    const std::weak_ptr<UIViewController> watchedPicker = picker;
    const std::weak_ptr<UIViewController> watchedAlert = alert;
    // The test drops its own strong references, so only the window's hierarchy and the alert's
    // captured `screen` can still hold them.
    home.reset();
    picker.reset();
    alert.reset();
    // A precondition: the picker must still be alive here. Otherwise the expired checks below
    // would prove nothing about the cycle.
    ASSERT_FALSE(watchedPicker.expired());

    // The new root is passed as a temporary, so the window is its only owner.
    window->setRootViewController(make("next"));
    drain();
    EXPECT_TRUE(watchedHome.expired());
    EXPECT_TRUE(watchedPicker.expired());
    EXPECT_TRUE(watchedAlert.expired());
}

TEST_F(RootReplacementTest, APresentationStillUnderWayEndsWithoutAppearingOrCompleting) {
    auto sheet = make("sheet");
    bool completed = false;
    // Animated and not drained, so the sheet is still partway through coming in when the root is
    // replaced on the next line.
    home->presentViewController(sheet, true, [&] { completed = true; });
    window->setRootViewController(make("next"));
    drain();

    EXPECT_FALSE(completed);
    // viewDidLoad and viewDidDisappear, with no viewDidAppear between them: the sheet never
    // counted as appeared.
    EXPECT_EQ(only(log, "sheet.viewDid"), (std::vector<std::string>{"sheet.viewDidLoad", "sheet.viewDidDisappear"}));
    EXPECT_FALSE(sheet->isBeingPresented());
    EXPECT_EQ(sheet->view()->superview(), nullptr);
}

TEST_F(RootReplacementTest, ADismissalStillUnderWayFinishesWithoutRepeatingCallbacks) {
    auto picker = make("picker");
    picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    home->presentViewController(picker, false);
    drain();
    bool dismissed = false;
    // Starts an animated dismissal and replaces the root before the dismissal is drained.
    picker->dismissViewController(true, [&] { dismissed = true; });
    window->setRootViewController(make("next"));
    // Cleared after the replacement and before the drain, so the log below holds only what
    // finishing the dismissal produced, and that must be nothing.
    log.clear();
    drain();

    // The dismissal's completion still runs, unlike the completion of an interrupted presentation
    // in the test above.
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(appearances().empty()) << "everything was said when the root was replaced";
    EXPECT_FALSE(home->isVisible());
    EXPECT_EQ(home->view()->window(), nullptr);
}

TEST_F(RootReplacementTest, ResettingTheAppReleasesTheScreensOfItsWindows) {
    std::shared_ptr<UIWindow> sceneWindow;
    auto& app = UIApplication::shared();
    app.launch(nullptr, nullptr);
    // The launched app's first connected scene must be a UIWindowScene, or the window cannot be
    // attached to it.
    auto scene = std::dynamic_pointer_cast<UIWindowScene>(app.connectedScenes().front());
    ASSERT_TRUE(scene);
    // The test keeps `sceneWindow` alive, so any release below comes from the app reset and not
    // from the window being destroyed.
    sceneWindow = std::make_shared<UIWindow>(scene);
    auto root = make("root");
    sceneWindow->setRootViewController(root);
    sceneWindow->makeKeyAndVisible();
    auto screen = make("screen");
    root->presentViewController(screen, false);
    drain();
    auto alert = presentAlertHolding(screen);
    const std::weak_ptr<UIViewController> watchedScreen = screen;
    const std::weak_ptr<UIViewController> watchedAlert = alert;
    screen.reset();
    alert.reset();

    // Resetting the app must break the alert cycle, tell the screen once that it disappeared, and
    // clear the window's root.
    app.reset();
    EXPECT_TRUE(watchedScreen.expired());
    EXPECT_TRUE(watchedAlert.expired());
    EXPECT_EQ(only(log, "screen.viewDidDisappear").size(), 1u);
    EXPECT_EQ(sceneWindow->rootViewController(), nullptr);
}

TEST_F(RootReplacementTest, AWindowThatGoesTakesItsPresentationsWithIt) {
    auto screen = make("screen");
    home->presentViewController(screen, false);
    drain();
    auto alert = presentAlertHolding(screen);
    const std::weak_ptr<UIViewController> watchedScreen = screen;
    const std::weak_ptr<UIViewController> watchedAlert = alert;
    screen.reset();
    alert.reset();
    // With home, screen and alert no longer held by the test, the fixture's `window` is the last
    // owner of the whole chain.
    home.reset();

    // Destroying the window alone must free both the presented screen and the alert that captured
    // it.
    window.reset();
    EXPECT_TRUE(watchedScreen.expired());
    EXPECT_TRUE(watchedAlert.expired());
}

}  // namespace
}  // namespace uikit_test
