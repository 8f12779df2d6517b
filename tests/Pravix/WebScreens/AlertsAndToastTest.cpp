/*
 * These tests cover the app's notices. showAlert queues an alert titled by its AlertType with one
 * OK action, and a handler runs only once the alert has closed. AutoDismissModalVC is a toast
 * whose box height follows the visible character count and which fades in and then dismisses
 * itself on the main queue. The fixture sets up a visible key window with a root screen, a reset
 * device, the virtual-clock main queue and a main bundle on the resource directory. Time passes
 * only through drain() and advance().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/WebScreens/AutoDismissModalVC.h"
#include "Pravix/WebScreens/ShowAlert.h"

namespace {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using pravix::AlertType;
using pravix::AutoDismissModalVC;

// A visible screen in a key window, on the virtual clock, with the app's own resources.
class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::Device::current().reset();
        platform::foundation::Bundle::configureMain("com.dovrel.tessaly", PRAVIX_RESOURCES_DIR);
        screen_ = std::make_shared<uikit::UIViewController>();
        window_ = std::make_shared<uikit::UIWindow>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        // Work queued by making the window key and visible runs before the test starts.
        MainQueue::shared().drain();
    }
    void TearDown() override {
        // The shared application is reset so this test's key window does not carry over to later
        // tests.
        uikit::UIApplication::shared().reset();
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
    }

    std::shared_ptr<uikit::UIViewController> screen_;
    std::shared_ptr<uikit::UIWindow> window_;
};

TEST_F(NoticeTest, AlertIsTitledByItsTypeAndShownLater) {
    struct Case {
        AlertType type;
        std::string title;
    };
    // Each alert is closed before the next type is shown, so every iteration starts with nothing
    // presented.
    for (const auto& c : std::vector<Case>{{AlertType::success, "Success"}, {AlertType::error, "Error"}, {AlertType::info, "Info"}}) {
        pravix::showAlert(screen_, "Saved", c.type);
        EXPECT_EQ(screen_->presentedViewController(), nullptr) << c.title;  // queued, not yet shown
        MainQueue::shared().drain();
        const auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen_->presentedViewController());
        ASSERT_NE(alert, nullptr) << c.title;
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), "Saved");
        EXPECT_EQ(alert->preferredStyle(), uikit::UIAlertControllerStyle::Alert);
        EXPECT_TRUE(alert->lastTransitionAnimated());
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
        EXPECT_EQ(alert->actions()[0].style, uikit::UIAlertActionStyle::Default);
        // tapAction returns true for the existing action. With no handler it only dismisses, and
        // the drain completes the dismissal.
        ASSERT_TRUE(alert->tapAction(0));  // no handler: only closes
        MainQueue::shared().drain();
        EXPECT_EQ(screen_->presentedViewController(), nullptr);
    }
}

TEST_F(NoticeTest, AlertHandlerRunsAfterTheAlertHasClosed) {
    bool ran = false;
    bool closedWhenRun = false;
    pravix::showAlert(screen_, "Done", AlertType::info, [&] {
        ran = true;
        // Records whether the alert was already gone when the handler ran.
        closedWhenRun = screen_->presentedViewController() == nullptr;
    });
    MainQueue::shared().drain();
    auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(screen_->presentedViewController());
    ASSERT_NE(alert, nullptr);
    alert->tapAction(0);
    MainQueue::shared().drain();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closedWhenRun);
}

TEST_F(NoticeTest, ToastBoxHeightFollowsTheVisibleLength) {
    struct Case {
        std::optional<std::string> text;
        double height;
    };
    // At 11 visible characters or fewer the box is 100 high, and from 12 it is 140; nullopt and ""
    // count as zero. The count is of visible characters: eleven é (22 UTF-8 bytes), eleven e plus
    // combining accent (22 code points) and eleven thumb-plus-tone pairs (22 code points) all stay
    // at 100. "Prompt Copied" is 13, giving 140.
    const std::vector<Case> cases = {
        {std::nullopt, 100},
        {"", 100},
        {"11 letters!", 100},
        {"12 letters!!", 140},
        {"Prompt Copied", 140},
        {"ééééééééééé", 100},          // eleven two-byte characters
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", 100},  // combining accents
        {"\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD"
         "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD"
         "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD",
         100},  // eleven thumbs with skin tones
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoDismissModalVC::boxHeight(c.text), c.height) << c.text.value_or("<none>");
    }
}

TEST_F(NoticeTest, PromptCopiedToastLayoutFadeAndDismissal) {
    auto toast = pravix::promptCopiedToast();
    EXPECT_EQ(toast->label->text(), "Prompt Copied");
    EXPECT_TRUE(toast->imageView->image().has_value());
    EXPECT_EQ(toast->modalPresentationStyle(), uikit::UIModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(toast->modalTransitionStyle(), uikit::UIModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(toast->duration, 2.0);

    // Layout is done by the time presentViewController returns, before any drain. The 200 by 140
    // box is centred, so its origin is half the screen minus (100, 70). The 46-point icon sits 30
    // from the top and is centred on x = 100. The 180-wide label is centred with its bottom at 140
    // − 30 = 110.
    screen_->presentViewController(toast, true);
    const auto screenSize = window_->bounds().size;
    const auto box = toast->modalView->frame();
    EXPECT_EQ(box.size.width, 200);
    EXPECT_EQ(box.size.height, 140);
    EXPECT_DOUBLE_EQ(box.origin.x, screenSize.width / 2 - 100);
    EXPECT_DOUBLE_EQ(box.origin.y, screenSize.height / 2 - 70);
    EXPECT_EQ(toast->modalView->layer()->cornerRadius(), 13);
    const auto icon = toast->imageView->frame();
    EXPECT_EQ(icon.origin.y, 30);
    EXPECT_EQ(icon.size.width, 46);
    EXPECT_EQ(icon.size.height, 46);
    EXPECT_DOUBLE_EQ(icon.origin.x + icon.size.width / 2, 100);
    const auto text = toast->label->frame();
    EXPECT_EQ(text.size.width, 180);
    EXPECT_DOUBLE_EQ(text.origin.x + text.size.width / 2, 100);
    EXPECT_DOUBLE_EQ(text.origin.y + text.size.height, 140 - 30);

    // Once the presentation finishes, the view's alpha already reads 0.
    MainQueue::shared().drain();  // the presentation finishes: viewDidAppear starts the fade
    EXPECT_EQ(screen_->presentedViewController(), toast);
    EXPECT_EQ(toast->view()->alpha(), 0);
    // On the virtual clock the toast is still up after 0.99 s and gone by 1.01 s, and that
    // dismissal is not animated.
    MainQueue::shared().advance(0.99);
    EXPECT_EQ(screen_->presentedViewController(), toast);
    MainQueue::shared().advance(0.02);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_FALSE(toast->lastTransitionAnimated());
}

TEST_F(NoticeTest, ToastWithoutDurationStays) {
    auto toast = std::make_shared<AutoDismissModalVC>();
    toast->label->setText("short");
    // A duration of 0 schedules nothing: after 10 s the toast is still presented and its alpha is
    // still 1.
    toast->duration = 0;
    screen_->presentViewController(toast, false);
    MainQueue::shared().drain();
    MainQueue::shared().advance(10);
    EXPECT_EQ(screen_->presentedViewController(), toast);
    EXPECT_EQ(toast->view()->alpha(), 1);
    // "short" is five characters, so the box keeps the 100-point height.
    EXPECT_EQ(toast->modalView->frame().size.height, 100);
}

}  // namespace
