/*
 * These tests cover RadioButton. setStatus records the new status at once but queues the knob
 * animation on the main queue. Colour setters restyle at once, a touch flips the status, and
 * layout shows the status without animating. The fixture installs a global UIView animation
 * observer that appends each animation to animations_, so tests count animations by draining the
 * virtual-clock queue. The observer captures this, so TearDown must clear it before the fixture is
 * destroyed.
 */
#include "Pravix/Views/RadioButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIColor.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;

class RadioButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        uikit::UIView::setAnimationObserver([this](const uikit::UIViewAnimation& a) { animations_.push_back(a); });
        // With a 24-point square button and a border width of 2, the expected knob is 16 square at
        // (4, 4) with radius 8 when on. When off it is zero-sized at the centre (12, 12).
        button_->setBorderWidth(2);
    }
    void TearDown() override {
        uikit::UIView::setAnimationObserver(nullptr);
        MainQueue::shared().reset(ClockMode::Virtual);
    }

    uikit::CGRect knobFrame() const { return button_->knob()->frame(); }

    std::shared_ptr<RadioButton> button_ = std::make_shared<RadioButton>(uikit::CGRect{0, 0, 24, 24});
    std::vector<uikit::UIViewAnimation> animations_;
    const uikit::Color theme_{0, 0.5, 1, 1};
};

// Before the drain, the status already reads the new value but the knob frame is unchanged and the
// animation count is still i. After the drain there is exactly one more animation: 0.2 s, no
// delay, ease-in. It applies the step's frame, radius, knob colour and border colour.
TEST_F(RadioButtonTest, StatusChangesQueueTheirKnobAnimation) {
    struct Step {
        bool status;
        uikit::CGRect knob;
        double knobRadius;
        uikit::Color color;
    };
    button_->setThemeColor(theme_);
    const std::vector<Step> steps = {
        {true, {4, 4, 16, 16}, 8, theme_},
        {false, {12, 12, 0, 0}, 0, uikit::UIColor::systemGray()},
        // The same value again animates again, with no visible change.
        {false, {12, 12, 0, 0}, 0, uikit::UIColor::systemGray()},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto before = knobFrame();
        button_->setStatus(steps[i].status);
        EXPECT_EQ(button_->status(), steps[i].status);
        EXPECT_EQ(knobFrame(), before) << "shown only once the main queue runs";
        EXPECT_EQ(animations_.size(), i);

        MainQueue::shared().drain();
        ASSERT_EQ(animations_.size(), i + 1);
        EXPECT_EQ(animations_.back().duration, 0.2);
        EXPECT_EQ(animations_.back().delay, 0);
        EXPECT_EQ(animations_.back().options, uikit::UIViewAnimationOptions::CurveEaseIn);
        EXPECT_EQ(knobFrame(), steps[i].knob);
        EXPECT_EQ(button_->knob()->layer()->cornerRadius(), steps[i].knobRadius);
        EXPECT_EQ(button_->knob()->backgroundColor(), steps[i].color);
        EXPECT_EQ(button_->layer()->borderColor(), steps[i].color);
    }
}

// Two changes in one turn queue two animations that run in order, so the off state applied last is
// what shows.
TEST_F(RadioButtonTest, SeveralChangesInOneTurnAnimateInOrder) {
    button_->setStatus(true);
    button_->setStatus(false);
    MainQueue::shared().drain();
    EXPECT_EQ(animations_.size(), 2u);
    EXPECT_EQ(knobFrame(), (uikit::CGRect{12, 12, 0, 0}));
}

// Colour setters act synchronously: no animation is recorded and nothing is left on the queue. The
// disabled colour does not reach the knob while the status is on.
TEST_F(RadioButtonTest, ColoursRestyleAtOnceWithoutAnimation) {
    button_->setStatus(true);
    MainQueue::shared().drain();
    animations_.clear();

    button_->setThemeColor(theme_);
    EXPECT_EQ(button_->knob()->backgroundColor(), theme_);
    EXPECT_EQ(button_->layer()->borderColor(), theme_);
    button_->setDisabledColor(uikit::UIColor::black());  // not the selected state's colour
    EXPECT_EQ(button_->knob()->backgroundColor(), theme_);
    EXPECT_TRUE(animations_.empty());
    EXPECT_EQ(MainQueue::shared().pendingCount(), 0u);
}

// Each touchesBegan flips the status and queues an animation. Neither touch fires the TouchDown
// target or leaves the button highlighted.
TEST_F(RadioButtonTest, EveryTouchFlipsTheStatusWithoutTheButtonsTracking) {
    int touchDowns = 0;
    button_->addTarget(uikit::UIControlEvent::TouchDown, [&] { ++touchDowns; });
    button_->touchesBegan({}, {});
    EXPECT_TRUE(button_->status());
    button_->touchesBegan({}, {});
    EXPECT_FALSE(button_->status());
    MainQueue::shared().drain();
    EXPECT_EQ(animations_.size(), 2u);
    EXPECT_EQ(touchDowns, 0);
    EXPECT_FALSE(button_->isHighlighted());
}

TEST_F(RadioButtonTest, LayoutShowsTheStatusWithoutAnimationAndKeepsTheKnobInFront) {
    button_->setStatus(true);
    // Resetting the queue drops the pending animation, so the frame below comes from layout alone.
    MainQueue::shared().reset(ClockMode::Virtual);  // drop the queued animation
    button_->addSubview(std::make_shared<uikit::UIView>());
    // Layout puts the knob back above the subview added after it and shows the on state. The
    // colour is systemRed because this test sets no theme colour.
    button_->layoutSubviews();
    EXPECT_EQ(button_->subviews().back(), button_->knob());
    EXPECT_EQ(knobFrame(), (uikit::CGRect{4, 4, 16, 16}));
    EXPECT_EQ(button_->knob()->backgroundColor(), uikit::UIColor::systemRed());
    EXPECT_TRUE(animations_.empty());
}

TEST_F(RadioButtonTest, StoryboardKeys) {
    EXPECT_TRUE(button_->setInspectable("borderWidth", 0.1));
    EXPECT_EQ(button_->layer()->borderWidth(), 0.1) << "64-bit, unlike the other kit views";
    EXPECT_TRUE(button_->setInspectable("themeColor", theme_));
    EXPECT_EQ(button_->themeColor(), theme_);
    EXPECT_TRUE(button_->setInspectable("shadowRadius", 4.0));
    EXPECT_EQ(button_->shadowRadius(), 4.0f);
    EXPECT_TRUE(button_->setInspectable("roundCorners", true));
    // 24 / 2 = 12, set at once rather than queued.
    EXPECT_EQ(button_->layer()->cornerRadius(), 12) << "applied at once";
    EXPECT_FALSE(button_->setInspectable("borderColor", theme_)) << "not among the button's keys";

    // The status key goes through the same queued path as setStatus: no animation until the drain.
    EXPECT_TRUE(button_->setInspectable("status", true));
    EXPECT_TRUE(animations_.empty());
    MainQueue::shared().drain();
    EXPECT_EQ(animations_.size(), 1u);
}

}  // namespace
}  // namespace pravix
