/*
 * These tests cover StandardView's storyboard keys and its deferred corner rule. Length keys are
 * narrowed to float before they reach the layer, and missing colours read back as clear.
 * setRoundCorners records the flag at once but queues a block on the main queue. When it runs,
 * that block writes either half the width at that moment or the recorded radius. The queue is
 * reset around each test, so a test's queued blocks run only on its own drain().
 */
#include "Pravix/Views/StandardView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIColor.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;

class StandardViewTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::shared().reset(ClockMode::Virtual); }
    void TearDown() override { MainQueue::shared().reset(ClockMode::Virtual); }

    std::shared_ptr<StandardView> view_ = std::make_shared<StandardView>(uikit::CGRect{0, 0, 120, 40});
};

// One key, its value, and a check run against a fresh view that took the key.
struct InspectableCase {
    std::string key;
    uikit::AttributeValue value;
    std::function<bool(const StandardView&)> holds;
};

TEST_F(StandardViewTest, StoryboardKeysWriteTheLayer) {
    const uikit::Color blue{0, 0, 1, 1};
    const std::vector<InspectableCase> cases = {
        {"cornerRadius", 8.0, [](const StandardView& v) { return v.layer()->cornerRadius() == 8 && v.cornerRadius() == 8.0f; }},
        // 32-bit on the way in: the layer holds 0.1 narrowed to a float.
        {"cornerRadius", 0.1, [](const StandardView& v) { return v.layer()->cornerRadius() == static_cast<double>(0.1f); }},
        {"borderWidth", 1.5, [](const StandardView& v) { return v.layer()->borderWidth() == 1.5; }},
        {"borderColor", blue, [&](const StandardView& v) { return v.layer()->borderColor() == blue && v.borderColor() == blue; }},
        {"borderColor", uikit::AttributeValue::Nil{},
         [](const StandardView& v) { return !v.layer()->borderColor() && v.borderColor() == uikit::UIColor::clear(); }},
        {"shadowColor", uikit::AttributeValue::Nil{}, [](const StandardView& v) { return v.shadowColor() == uikit::UIColor::clear(); }},
        {"shadowOffset", uikit::CGSize{0, 2}, [](const StandardView& v) { return v.layer()->shadowOffset() == uikit::CGSize{0, 2}; }},
        {"shadowOpacity", 0.5, [](const StandardView& v) { return v.layer()->shadowOpacity() == 0.5f && v.shadowRadius() == 3.0f; }},
        {"shadowRadius", 4.0, [](const StandardView& v) { return v.layer()->shadowRadius() == 4 && v.shadowOpacity() == 0.0f; }},
        // The view's own keys still reach the base class.
        {"alpha", 0.5, [](const StandardView& v) { return v.alpha() == 0.5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new view per case keeps the keys from interacting, which is why cornerRadius can
        // appear twice with different values.
        auto view = std::make_shared<StandardView>();
        ASSERT_TRUE(view->setInspectable(c.key, c.value));
        EXPECT_TRUE(c.holds(*view));
    }
    auto view = std::make_shared<StandardView>();
    // An unknown key and a value of the wrong kind are both refused with false.
    EXPECT_FALSE(view->setInspectable("lineColor", blue));
    EXPECT_FALSE(view->setInspectable("roundCorners", "yes"));
}

TEST_F(StandardViewTest, RoundCornersIsRecordedAtOnceAndAppliedOnTheMainQueue) {
    // The radius is set before the flag, so 8 is the recorded radius and is still on the layer
    // until the queue runs.
    view_->setCornerRadius(8);
    ASSERT_TRUE(view_->setInspectable("roundCorners", true));
    EXPECT_TRUE(view_->roundCorners());
    EXPECT_EQ(view_->currentCornerRadius(), 8.0f);
    EXPECT_EQ(view_->layer()->cornerRadius(), 8);  // not yet

    // The width when the block runs counts, and a later size change does not.
    view_->setFrame({0, 0, 100, 40});
    MainQueue::shared().drain();
    // The queued block reads the width when it runs: the frame is now 100 wide, so the radius is
    // 100 / 2 = 50.
    EXPECT_EQ(view_->layer()->cornerRadius(), 50);
    view_->setFrame({0, 0, 200, 40});
    EXPECT_EQ(view_->layer()->cornerRadius(), 50);
}

TEST_F(StandardViewTest, QueuedCornerStepsRunInOrderAndOverwriteLaterRadii) {
    struct Case {
        const char* name;
        std::function<void(StandardView&)> turn;
        double radius;
    };
    // Each case starts from a recorded radius of 8 on a 120-wide view, and queued blocks run after
    // the synchronous calls. True then false: the false block runs last and writes 8. True then 3:
    // 3 is applied at once, then the block writes 120 / 2 = 60. False then 3: the block writes 8
    // over the 3.
    const std::vector<Case> cases = {
        {"true then false in one turn keeps the recorded radius",
         [](StandardView& v) { v.setRoundCorners(true); v.setRoundCorners(false); }, 8},
        {"a radius set after true is overwritten by half the width",
         [](StandardView& v) { v.setRoundCorners(true); v.setCornerRadius(3); }, 60},
        {"a radius set after false is overwritten by the recorded one",
         [](StandardView& v) { v.setRoundCorners(false); v.setCornerRadius(3); }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<StandardView>(uikit::CGRect{0, 0, 120, 40});
        view->setCornerRadius(8);
        c.turn(*view);
        MainQueue::shared().drain();
        EXPECT_EQ(view->layer()->cornerRadius(), c.radius);
    }
}

}  // namespace
}  // namespace pravix
