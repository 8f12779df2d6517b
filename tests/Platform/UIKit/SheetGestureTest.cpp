// The user's gesture that closes a sheet, as the presentation controller models it.
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIPresentationController.h"
#include "Platform/UIKit/UIWindow.h"

namespace uikit_test {
namespace {

// Delegate that logs each presentation callback under "delegate." in the same log as the
// controllers, so tests can check how the two interleave. It answers shouldDismiss with `allow`.
class RecordingPresentationDelegate : public UIAdaptivePresentationControllerDelegate {
public:
    explicit RecordingPresentationDelegate(std::vector<std::string>& log) : log_(log) {}
    // True by default. A test sets it to false to make the delegate refuse the dismissal.
    bool allow = true;

    bool presentationControllerShouldDismiss(UIPresentationController&) override {
        log_.push_back("delegate.shouldDismiss");
        return allow;
    }
    void presentationControllerWillDismiss(UIPresentationController&) override { log_.push_back("delegate.willDismiss"); }
    void presentationControllerDidDismiss(UIPresentationController&) override { log_.push_back("delegate.didDismiss"); }
    void presentationControllerDidAttemptToDismiss(UIPresentationController&) override {
        log_.push_back("delegate.didAttemptToDismiss");
    }

private:
    // A reference into the fixture's log, so the log must outlive this delegate. The fixture owns
    // both, which keeps that order.
    std::vector<std::string>& log_;
};

// Fixture in which home is the window's root directly, and one delegate is shared by every
// presentation set up through present().
class SheetGestureTest : public UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        window = std::make_shared<UIWindow>();
        home = std::make_shared<RecordingController>(log, "home");
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        // The fixture keeps the delegate in a shared_ptr, and present() hands that same pointer to
        // each presentation controller.
        delegate = std::make_shared<RecordingPresentationDelegate>(log);
    }

    // `screen` presented from home in `style`, its presentation reporting to the delegate.
    void present(const std::shared_ptr<UIViewController>& screen, UIModalPresentationStyle style) {
        // Style and delegate are set before presenting, so the presentation controller already has
        // both when the presentation happens.
        screen->setModalPresentationStyle(style);
        screen->presentationController()->setDelegate(delegate);
        home->presentViewController(screen, false);
        drain();
        // Cleared after the drain, so a test's log starts with the gesture and holds nothing from
        // the presentation.
        log.clear();
    }

    // The log without the layout passes.
    std::vector<std::string> events() const {
        std::vector<std::string> result;
        for (const auto& entry : log) {
            // Drops only entries that contain "Layout". Appearance and delegate callbacks all
            // stay.
            if (entry.find("Layout") == std::string::npos) result.push_back(entry);
        }
        return result;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RecordingController> home;
    std::shared_ptr<RecordingPresentationDelegate> delegate;
};

TEST_F(SheetGestureTest, ASheetClosesWithTheDelegateAndTheScreensToldInThePlatformsOrder) {
    auto sheet = std::make_shared<RecordingController>(log, "sheet");
    // Automatic is expected to become a sheet here, because the gesture below succeeds.
    present(sheet, UIModalPresentationStyle::Automatic);

    // userDismiss reports at once whether the gesture started a dismissal. The dismissal is
    // already under way before the drain.
    EXPECT_TRUE(sheet->presentationController()->userDismiss());
    EXPECT_TRUE(sheet->isBeingDismissed());
    drain();
    EXPECT_EQ(events(), (std::vector<std::string>{"delegate.shouldDismiss", "delegate.willDismiss",
                                                  "sheet.viewWillDisappear", "sheet.viewDidDisappear",
                                                  "delegate.didDismiss"}));
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    // A gesture's dismissal counts as animated, even though the sheet was presented without
    // animation.
    EXPECT_TRUE(sheet->lastTransitionAnimated());
}

TEST_F(SheetGestureTest, ASheetInANavigationControllerClosesWithItsTopScreen) {
    auto grid = std::make_shared<RecordingController>(log, "grid");
    auto navigation = std::make_shared<UINavigationController>(grid);
    present(navigation, UIModalPresentationStyle::PageSheet);
    // A child inside a presented container shares the container's presentation controller, so the
    // gesture can start from either one.
    EXPECT_EQ(grid->presentationController(), navigation->presentationController());

    EXPECT_TRUE(grid->presentationController()->userDismiss());
    drain();
    // The child of the dismissed container is the one that receives the disappear callbacks.
    EXPECT_EQ(only(log, "grid."), (std::vector<std::string>{"grid.viewWillDisappear", "grid.viewDidDisappear"}));
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// One case of the parameterized test. `name` becomes the test's suffix.
struct NotClosable {
    const char* name;
    UIModalPresentationStyle style;
};

class PresentationsTheGestureLeaves : public SheetGestureTest, public ::testing::WithParamInterface<NotClosable> {};

TEST_P(PresentationsTheGestureLeaves, TheScreenStaysAndNobodyIsAsked) {
    auto screen = std::make_shared<RecordingController>(log, "screen");
    present(screen, GetParam().style);

    // These styles are not dismissible by the user at all, so userDismiss fails without asking the
    // delegate.
    EXPECT_FALSE(screen->presentationController()->isUserDismissible());
    EXPECT_FALSE(screen->presentationController()->userDismiss());
    drain();
    // The streamed message is only built when the expectation fails, that is when events() has at
    // least one entry, so front() then has an element to print.
    EXPECT_TRUE(events().empty()) << events().front();
    EXPECT_EQ(home->presentedViewController(), screen);
}

// The lambda names each instance by its style, for example
// …TheScreenStaysAndNobodyIsAsked/FullScreen.
INSTANTIATE_TEST_SUITE_P(Styles, PresentationsTheGestureLeaves,
                         ::testing::Values(NotClosable{"FullScreen", UIModalPresentationStyle::FullScreen},
                                           NotClosable{"OverFullScreen", UIModalPresentationStyle::OverFullScreen},
                                           NotClosable{"OverCurrentContext", UIModalPresentationStyle::OverCurrentContext},
                                           NotClosable{"CurrentContext", UIModalPresentationStyle::CurrentContext},
                                           NotClosable{"Custom", UIModalPresentationStyle::Custom}),
                         [](const ::testing::TestParamInfo<NotClosable>& param) { return std::string(param.param.name); });

TEST_F(SheetGestureTest, AnAlertIsNotClosedByTheGesture) {
    // The alert is presented directly, not through present(), so its presentation has no delegate.
    auto alert = UIAlertController::create("Pravix", "Retry?");
    alert->addAction({"Retry", UIAlertActionStyle::Default, nullptr});
    home->presentViewController(alert, false);
    drain();
    // The alert stays even though its action has no handler.
    EXPECT_FALSE(alert->presentationController()->userDismiss());
    drain();
    EXPECT_EQ(home->presentedViewController(), alert);
}

TEST_F(SheetGestureTest, AModalSheetOrARefusingDelegateKeepsTheSheetAndHearsOfTheAttempt) {
    auto grid = std::make_shared<RecordingController>(log, "grid");
    auto navigation = std::make_shared<UINavigationController>(grid);
    present(navigation, UIModalPresentationStyle::PageSheet);

    // A child that is modal in presentation holds its container's sheet; the delegate is not asked.
    grid->setModalInPresentation(true);
    EXPECT_TRUE(navigation->presentationController()->isUserDismissible());
    EXPECT_FALSE(navigation->presentationController()->userDismiss());
    drain();
    EXPECT_EQ(events(), (std::vector<std::string>{"delegate.didAttemptToDismiss"}));
    EXPECT_EQ(home->presentedViewController(), navigation);

    log.clear();
    grid->setModalInPresentation(false);
    // With nothing modal left, the delegate is asked, refuses, and then hears of the attempt.
    delegate->allow = false;
    EXPECT_FALSE(navigation->presentationController()->userDismiss());
    drain();
    EXPECT_EQ(events(), (std::vector<std::string>{"delegate.shouldDismiss", "delegate.didAttemptToDismiss"}));
    EXPECT_EQ(home->presentedViewController(), navigation);
}

TEST_F(SheetGestureTest, OnlyTheTopmostSheetAtRestCloses) {
    auto grid = std::make_shared<RecordingController>(log, "grid");
    present(grid, UIModalPresentationStyle::PageSheet);
    auto article = std::make_shared<RecordingController>(log, "article");
    // Animated and not drained, so the article is still coming in and the grid below it is
    // covered.
    grid->presentViewController(article, true);

    EXPECT_FALSE(grid->presentationController()->userDismiss()) << "covered by the article";
    EXPECT_FALSE(article->presentationController()->userDismiss()) << "still coming in";
    drain();
    // After the drain the article is the topmost sheet at rest, so the gesture succeeds once.
    EXPECT_TRUE(article->presentationController()->userDismiss());
    // A second gesture while the first dismissal is running is refused.
    EXPECT_FALSE(article->presentationController()->userDismiss()) << "already leaving";
    drain();
    EXPECT_EQ(grid->presentedViewController(), nullptr);
    EXPECT_EQ(home->presentedViewController(), grid);
    // Only the grid has the delegate, and the grid stays presented, so no didDismiss is logged.
    EXPECT_EQ(only(log, "delegate.didDismiss").size(), 0u) << "the article's presentation has no delegate";
}

TEST_F(SheetGestureTest, ADismissalByCodeIsNotReportedToTheDelegate) {
    auto sheet = std::make_shared<RecordingController>(log, "sheet");
    present(sheet, UIModalPresentationStyle::PageSheet);
    // Calling dismissViewController directly skips every delegate callback, including
    // shouldDismiss.
    sheet->dismissViewController(true);
    drain();
    EXPECT_TRUE(only(log, "delegate.").empty());
}

}  // namespace
}  // namespace uikit_test
