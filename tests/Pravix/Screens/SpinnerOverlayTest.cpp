#include "Pravix/Screens/SViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIColor.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;

class SpinnerOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        screen_->view()->setFrame({0, 20, 300, 600});
        screen_->view()->setBackgroundColor(background_);
        screen_->view()->addSubview(content_);
    }
    void TearDown() override { MainQueue::shared().reset(ClockMode::Virtual); }

    bool overlayShown() const {
        const auto overlay = screen_->spinner->viewIfLoaded();
        return screen_->spinner->parentViewController() == screen_ && overlay &&
               overlay->superview() == screen_->view();
    }

    std::shared_ptr<SViewController> screen_ = std::make_shared<SViewController>();
    std::shared_ptr<uikit::UIView> content_ = std::make_shared<uikit::UIView>();
    const uikit::Color background_{0.9, 0.9, 0.8, 1};
};

TEST_F(SpinnerOverlayTest, ShowingOnTheMainQueueLaysTheOverlayOnTopOnceTheQueueRuns) {
    screen_->showSpinner(false, false, true, std::nullopt);
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(screen_->spinner->isViewLoaded()) << "built on first use only";

    MainQueue::shared().drain();
    ASSERT_TRUE(overlayShown());
    const auto overlay = screen_->spinner->view();
    EXPECT_EQ(screen_->view()->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), screen_->view()->frame()) << "the frame, not the bounds";
    EXPECT_EQ(overlay->backgroundColor(), uikit::UIColor::clear());
    const auto& indicator = *screen_->spinner->spinner;
    EXPECT_TRUE(indicator.isAnimating());
    EXPECT_EQ(indicator.color(), uikit::UIColor::secondaryLabel());
    EXPECT_EQ(indicator.center().x, 150);
    EXPECT_EQ(indicator.center().y, 300);
}

TEST_F(SpinnerOverlayTest, ShowAndHideSequences) {
    struct Case {
        std::string steps;  // S: show queued, N: show now, H: hide
        bool shownBeforeDrain;
        bool shownAfterDrain;
    };
    const std::vector<Case> cases = {
        {"S", false, true},  {"N", true, true},   {"SH", false, false}, {"NH", true, false},
        {"SSH", false, false}, {"H", false, false}, {"HS", false, true},  {"SHS", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        MainQueue::shared().reset(ClockMode::Virtual);
        screen_ = std::make_shared<SViewController>();
        for (char step : c.steps) {
            if (step == 'H') {
                screen_->hideSpinner();
            } else {
                screen_->showSpinner(false, false, step == 'S', std::nullopt);
            }
        }
        EXPECT_EQ(overlayShown(), c.shownBeforeDrain);
        MainQueue::shared().drain();
        EXPECT_EQ(overlayShown(), c.shownAfterDrain);
        EXPECT_LE(screen_->children().size(), 1u) << "one overlay per screen";
    }
}

TEST_F(SpinnerOverlayTest, BackgroundAndColourFollowEachShowing) {
    const uikit::Color red{1, 0, 0, 1};
    screen_->showSpinner(true, false, false, red);
    EXPECT_EQ(screen_->spinner->view()->backgroundColor(), background_);
    EXPECT_EQ(screen_->spinner->spinner->color(), red);

    screen_->hideSpinner();
    screen_->showSpinner(false, false, true, std::nullopt);
    MainQueue::shared().drain();
    EXPECT_EQ(screen_->spinner->view()->backgroundColor(), uikit::UIColor::clear());
    EXPECT_EQ(screen_->spinner->spinner->color(), uikit::UIColor::secondaryLabel());
    EXPECT_EQ(screen_->spinner->color, std::nullopt);
}

TEST_F(SpinnerOverlayTest, TapToHideLaysAnInvisibleButtonThatHidesTheOverlay) {
    screen_->showSpinner(false, true, false, std::nullopt);
    auto button = std::dynamic_pointer_cast<uikit::UIButton>(screen_->view()->subviews().back());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), screen_->view()->frame());
    EXPECT_FALSE(button->currentTitle());

    button->sendActions(uikit::UIControlEvent::TouchUpInside);
    EXPECT_TRUE(overlayShown()) << "hiding is queued";
    MainQueue::shared().drain();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(screen_->view()->subviews().back(), content_);
}

}  // namespace
}  // namespace pravix
