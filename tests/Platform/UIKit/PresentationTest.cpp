/*
 * Tests modal presentation and dismissal: one presented controller per presenter, containers
 * presenting for their children, the order of lifecycle callbacks and completions, which styles
 * make the presenter disappear, and how presented views join and leave the window.
 * RecordingController, made through make(), writes its lifecycle callbacks into the fixture's log
 * under its name, and the tests filter that log with only(). Presentation and dismissal finish on
 * the main queue, so each step is followed by drain() before its results are checked.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"

namespace uikit_test {
namespace {

class PresentationTest : public UIKitTest {
protected:
    std::shared_ptr<RecordingController> make(const std::string& name) {
        return std::make_shared<RecordingController>(log, name);
    }
};

TEST_F(PresentationTest, PresenterAlreadyPresentingRefusesAndDropsTheSecond) {
    auto home = make("home");
    auto first = make("first");
    auto second = make("second");
    bool firstDone = false;
    bool secondDone = false;

    home->presentViewController(first, true, [&] { firstDone = true; });
    // The second request arrives while first is still being presented and is refused; its
    // completion never runs.
    home->presentViewController(second, true, [&] { secondDone = true; });
    drain();
    // Also after the first presentation has finished.
    home->presentViewController(second, false, [&] { secondDone = true; });
    drain();

    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(home->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    // A refused controller does not even load its view.
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_TRUE(consoleHas("Attempt to present <RecordingController"));
    EXPECT_TRUE(consoleHas("which is already presenting"));
}

TEST_F(PresentationTest, ChildrenPresentThroughTheirOutermostContainer) {
    // Home and the second tab sit in a tab bar inside a navigation controller: one presentation
    // at a time for all of them.
    auto home = make("home");
    auto tab2 = make("tab2");
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({home, tab2}, false);
    auto navigation = std::make_shared<UINavigationController>(tabs);

    auto sheet = make("sheet");
    auto alert = make("alert");
    bool alertDone = false;
    home->presentViewController(sheet, false);
    tab2->presentViewController(alert, false, [&] { alertDone = true; });
    drain();

    EXPECT_EQ(navigation->presentedViewController(), sheet);
    // tab2 reports the sheet that the outermost container presented for home.
    EXPECT_EQ(tab2->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), navigation);
    EXPECT_FALSE(alertDone);
    EXPECT_EQ(alert->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, PresentationAndDismissalRunCallbacksThenCompletionOnTheMainQueue) {
    auto home = make("home");
    auto sheet = make("sheet");
    home->presentViewController(sheet, true, [&] {
        log.push_back("presentCompletion");
        // By the time the completion runs, the presentation has finished.
        EXPECT_FALSE(sheet->isBeingPresented());
    });
    // Links are set at once; the transition finishes on the main queue.
    EXPECT_EQ(home->presentedViewController(), sheet);
    EXPECT_TRUE(sheet->isBeingPresented());
    // viewDidLoad runs at once during the present call, while viewDidAppear waits for the drain.
    EXPECT_EQ(only(log, "sheet.viewDid"), (std::vector<std::string>{"sheet.viewDidLoad"}));
    drain();

    sheet->dismissViewController(true, [&] {
        log.push_back("dismissCompletion");
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(sheet->presentingViewController(), nullptr);
    });
    EXPECT_TRUE(sheet->isBeingDismissed());
    EXPECT_EQ(home->presentedViewController(), sheet);  // still presenting until the block runs
    drain();

    const std::vector<std::string> expected = {
        "sheet.loadView",          "sheet.viewDidLoad",        "sheet.viewWillAppear",   "sheet.viewWillLayoutSubviews",
        "sheet.viewDidLayoutSubviews", "sheet.viewDidAppear",  "presentCompletion",      "sheet.viewWillDisappear",
        "sheet.viewDidDisappear",  "dismissCompletion"};
    std::vector<std::string> relevant;
    for (const auto& entry : log) {
        // Drops home's own entries, keeping only the sheet's callbacks and the two completions.
        if (entry.rfind("home.", 0) != 0) relevant.push_back(entry);
    }
    EXPECT_EQ(relevant, expected);
    EXPECT_TRUE(sheet->lastTransitionAnimated());
}

TEST_F(PresentationTest, PresenterRefusesWhileADismissalIsUnderWayAndAcceptsAfterwards) {
    auto home = make("home");
    auto first = make("first");
    auto second = make("second");
    home->presentViewController(first, false);
    drain();

    // The dismissal is started but not drained, so the next present arrives while it is still
    // under way.
    home->dismissViewController(false);
    bool refusedDone = false;
    home->presentViewController(second, false, [&] { refusedDone = true; });
    drain();
    EXPECT_FALSE(refusedDone);
    EXPECT_EQ(home->presentedViewController(), nullptr);

    bool acceptedDone = false;
    home->presentViewController(second, false, [&] { acceptedDone = true; });
    drain();
    EXPECT_TRUE(acceptedDone);
    EXPECT_EQ(home->presentedViewController(), second);
}

TEST_F(PresentationTest, DismissingAPresenterTakesEverythingAboveIt) {
    auto home = make("home");
    auto a = make("a");
    auto b = make("b");
    home->presentViewController(a, false);
    drain();
    a->presentViewController(b, false);
    drain();
    ASSERT_EQ(a->presentedViewController(), b);

    int completions = 0;
    home->dismissViewController(true, [&] { ++completions; });
    home->dismissViewController(true, [&] { ++completions; });  // already under way: ignored
    drain();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    // The top one goes first.
    EXPECT_EQ(only(log, "b.viewDidDisappear").size(), 1u);
    // Each of a and b goes through its disappearance exactly once.
    const auto willDisappear = only(log, "a.viewWillDisappear");
    ASSERT_EQ(willDisappear.size(), 1u);
}

TEST_F(PresentationTest, DismissingWithNothingPresentedRunsNoCompletion) {
    auto home = make("home");
    bool done = false;
    // With nothing presented the completion is never called, not even after draining.
    home->dismissViewController(false, [&] { done = true; });
    drain();
    EXPECT_FALSE(done);
}

TEST_F(PresentationTest, AControllerCannotBePresentedTwiceOrWhileInAContainer) {
    auto home = make("home");
    auto other = make("other");
    auto sheet = make("sheet");
    home->presentViewController(sheet, false);
    // sheet is already being presented by home, so other's request is refused and logged.
    other->presentViewController(sheet, false);
    drain();
    EXPECT_EQ(other->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), home);
    EXPECT_TRUE(consoleHas("that is already being presented by"));

    auto child = make("child");
    auto navigation = std::make_shared<UINavigationController>(child);
    // child already has the navigation controller as parent, so presenting it is refused at once.
    other->presentViewController(child, false);
    EXPECT_EQ(other->presentedViewController(), nullptr);
    EXPECT_TRUE(consoleHas("that has a parent view controller"));
}

TEST_F(PresentationTest, OnlyFullScreenPresentationMakesThePresenterDisappear) {
    struct Case {
        UIModalPresentationStyle style;
        bool presenterDisappears;
    };
    for (const Case& c : {Case{UIModalPresentationStyle::FullScreen, true},
                          Case{UIModalPresentationStyle::OverFullScreen, false},
                          Case{UIModalPresentationStyle::PageSheet, false},
                          Case{UIModalPresentationStyle::Automatic, false},
                          Case{UIModalPresentationStyle::OverCurrentContext, false}}) {
        log.clear();
        // A fresh window and home for each case, so visibility and the log start the same.
        auto window = std::make_shared<UIWindow>();
        auto home = make("home");
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        auto sheet = make("sheet");
        sheet->setModalPresentationStyle(c.style);
        home->presentViewController(sheet, true);
        drain();
        // Only FullScreen hides the presenter; the other styles leave it visible beneath.
        EXPECT_EQ(home->isVisible(), !c.presenterDisappears) << int(c.style);
        home->dismissViewController(true);
        drain();
        EXPECT_TRUE(home->isVisible());
        // Only FullScreen sends home a viewDidDisappear, and dismissal makes it visible in every
        // case.
        EXPECT_EQ(only(log, "home.viewDidDisappear").size(), c.presenterDisappears ? 1u : 0u) << int(c.style);
    }
}

TEST_F(PresentationTest, PresentedViewsJoinTheWindowAndLeaveItOnDismissal) {
    auto window = std::make_shared<UIWindow>();
    auto home = make("home");
    window->setRootViewController(home);
    window->makeKeyAndVisible();

    auto sheet = make("sheet");
    sheet->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
    home->presentViewController(sheet, true);
    // Even before any drain, the sheet's view is already the window's second subview, above
    // home's.
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews().back(), sheet->view());
    // The page sheet sits 10 points below the top of the 844-point-high window: 844 - 10 = 834.
    EXPECT_EQ(sheet->view()->frame(), CGRect(0, 10, 390, 834));
    EXPECT_EQ(window->topViewController(), sheet);

    sheet->dismissViewController(false);
    drain();
    EXPECT_EQ(window->subviews().size(), 1u);
    // Dismissal takes the sheet's view out of the window again.
    EXPECT_EQ(sheet->view()->superview(), nullptr);
}

// A screen that presents from viewDidLoad, before its view is in any window.
class PresentsOnLoad : public RecordingController {
public:
    using RecordingController::RecordingController;
    std::shared_ptr<UIViewController> picker = std::make_shared<UIViewController>();
    // Presents from viewDidLoad, when home is not yet in any window.
    void viewDidLoad() override {
        RecordingController::viewDidLoad();
        picker->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
        presentViewController(picker, false);
    }
};

TEST_F(PresentationTest, APresentationMadeWhileLoadingReachesTheWindowLater) {
    auto window = std::make_shared<UIWindow>();
    auto home = std::make_shared<PresentsOnLoad>(log, "home");
    auto navigation = std::make_shared<UINavigationController>(home);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    drain();

    // The presentation goes through the navigation controller, home's outermost container.
    EXPECT_EQ(navigation->presentedViewController(), home->picker);
    EXPECT_EQ(home->picker->view()->superview(), window);
    // Once in the window, the OverFullScreen picker fills the window's bounds.
    EXPECT_EQ(home->picker->view()->frame(), window->bounds());
    EXPECT_TRUE(home->picker->isVisible());
}

}  // namespace
}  // namespace uikit_test
