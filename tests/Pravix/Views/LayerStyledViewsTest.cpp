// The layer-styled classes of the view kit: the shared layer style properties, the corner rule in
// its immediate form, and the keys each class takes from the storyboard.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/UIColor.h"
#include "Pravix/Views/BaseButton.h"
#include "Pravix/Views/BaseImageView.h"
#include "Pravix/Views/RadioButton.h"
#include "Pravix/Views/StandardButton.h"
#include "Pravix/Views/StandardImageView.h"
#include "Pravix/Views/StandardLabel.h"
#include "Pravix/Views/StandardTableView.h"
#include "Pravix/Views/ViewKitClasses.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;

// What the corner tests need of a class, whatever its base: the view, and its corner properties.
struct StyledClass {
    // Used as the test-name suffix, so it must be a valid gtest identifier.
    std::string name;
    // Builds the view with its default constructor and then sets the frame, so each listed class
    // needs a default constructor.
    std::function<std::shared_ptr<uikit::UIView>(const uikit::CGRect&)> make;
    // The setters dynamic_cast the view back to its concrete class. A reference cast throws
    // std::bad_cast if make and the accessors ever disagree on the type.
    std::function<void(uikit::UIView&, bool)> setRoundCorners;
    std::function<void(uikit::UIView&, float)> setCornerRadius;
    std::function<std::optional<float>(const uikit::UIView&)> currentCornerRadius;
};

// Wraps one concrete class's corner API in type-erased functions, so a single parameterised suite
// can cover classes that share no common corner base.
template <class View>
StyledClass styled(std::string name) {
    return {std::move(name), [](const uikit::CGRect& frame) -> std::shared_ptr<uikit::UIView> {
                auto view = std::make_shared<View>();
                view->setFrame(frame);
                return view;
            },
            [](uikit::UIView& view, bool round) { dynamic_cast<View&>(view).setRoundCorners(round); },
            [](uikit::UIView& view, float radius) { dynamic_cast<View&>(view).setCornerRadius(radius); },
            [](const uikit::UIView& view) { return dynamic_cast<const View&>(view).currentCornerRadius(); }};
}

const std::vector<StyledClass>& immediateClasses() {
    // A function-local static: the vector is built on first call, when INSTANTIATE_TEST_SUITE_P
    // reads it, and lives for the whole run.
    static const std::vector<StyledClass> classes = {
        styled<BaseButton>("BaseButton"),         styled<StandardButton>("StandardButton"),
        styled<BaseImageView>("BaseImageView"),   styled<StandardImageView>("StandardImageView"),
        styled<StandardLabel>("StandardLabel"),   styled<StandardTableView>("StandardTableView"),
        styled<RadioButton>("RadioButton"),
    };
    return classes;
}

class CornerRule : public ::testing::TestWithParam<StyledClass> {
protected:
    // The main queue is shared, so it is reset to the virtual clock both before and after each
    // test. No queued block then crosses into another test.
    void SetUp() override { MainQueue::shared().reset(ClockMode::Virtual); }
    void TearDown() override { MainQueue::shared().reset(ClockMode::Virtual); }
};

// On a 120 by 40 frame the radius is 120 / 2 = 60 at once, not 40 / 2 = 20. After widening to 200
// and draining, it is still 60, so nothing queued or size-driven recomputes it.
TEST_P(CornerRule, RoundCornersTakesHalfTheWidthAtOnceAndKeepsIt) {
    const StyledClass& kind = GetParam();
    auto view = kind.make({0, 0, 120, 40});
    kind.setRoundCorners(*view, true);
    EXPECT_EQ(view->layer()->cornerRadius(), 60) << "half the width, not half the height";
    view->setFrame({0, 0, 200, 40});
    MainQueue::shared().drain();
    EXPECT_EQ(view->layer()->cornerRadius(), 60) << "a later size change keeps it";
}

TEST_P(CornerRule, TurningTheFlagOffKeepsTheRadiusItHas) {
    const StyledClass& kind = GetParam();
    auto view = kind.make({0, 0, 120, 40});
    kind.setCornerRadius(*view, 8);
    kind.setRoundCorners(*view, true);
    // With the flag on, currentCornerRadius still reads the 8 set earlier, while the layer holds
    // 60.
    EXPECT_EQ(kind.currentCornerRadius(*view), 8.0f);
    kind.setRoundCorners(*view, false);
    // Turning the flag off makes the current radius the layer's 60 and does not bring back 8.
    EXPECT_EQ(kind.currentCornerRadius(*view), 60.0f);
    EXPECT_EQ(view->layer()->cornerRadius(), 60) << "the 8 is not restored";
}

TEST_P(CornerRule, ARadiusSetAfterTheFlagStays) {
    const StyledClass& kind = GetParam();
    auto view = kind.make({0, 0, 120, 40});
    kind.setRoundCorners(*view, true);
    // A radius set after the flag wins. The drain shows that no queued block overwrites it.
    kind.setCornerRadius(*view, 5);
    MainQueue::shared().drain();
    EXPECT_EQ(view->layer()->cornerRadius(), 5);
}

// ValuesIn copies each StyledClass into the parameter set, and the lambda names each instance
// after its class.
INSTANTIATE_TEST_SUITE_P(ViewKit, CornerRule, ::testing::ValuesIn(immediateClasses()),
                         [](const ::testing::TestParamInfo<StyledClass>& param) { return param.param.name; });

// Keys in file order, as the storyboard sets them: each is applied at the moment it is set.
TEST(LayerStyleKeys, AreAppliedInTheOrderGiven) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, uikit::AttributeValue>> keys;
        double radius;
    };
    // Each key is applied as it is set, on a 120 by 40 button. Flag then radius gives 5. Radius
    // then flag gives 120 / 2 = 60. A later flag-off keeps 60.
    const std::vector<Case> cases = {
        {"flag then radius", {{"roundCorners", true}, {"cornerRadius", 5.0}}, 5},
        {"radius then flag", {{"cornerRadius", 5.0}, {"roundCorners", true}}, 60},
        {"radius, flag on, flag off", {{"cornerRadius", 5.0}, {"roundCorners", true}, {"roundCorners", false}}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = std::make_shared<BaseButton>(uikit::CGRect{0, 0, 120, 40});
        // ASSERT inside the loop ends the whole test at the first refused key and names that key
        // in the message.
        for (const auto& [key, value] : c.keys) ASSERT_TRUE(button->setInspectable(key, value)) << key;
        EXPECT_EQ(button->layer()->cornerRadius(), c.radius);
    }
}

TEST(LayerStyleKeys, ReadBackWhatTheLayerHolds) {
    auto view = std::make_shared<StandardImageView>(uikit::CGRect{0, 0, 10, 10});
    // Both layer colours are cleared to none, so the getters' fallback is what is checked.
    view->layer()->setBorderColor(std::nullopt);
    view->layer()->setShadowColor(std::nullopt);
    EXPECT_EQ(view->borderColor(), uikit::UIColor::clear()) << "no colour reads as clear";
    EXPECT_EQ(view->shadowColor(), uikit::UIColor::clear());

    ASSERT_TRUE(view->setInspectable("shadowOpacity", 0.5));
    ASSERT_TRUE(view->setInspectable("shadowRadius", 4));
    EXPECT_EQ(view->layer()->shadowOpacity(), 0.5f);
    EXPECT_EQ(view->layer()->shadowRadius(), 4);
    EXPECT_EQ(view->shadowOpacity(), 0.5f);
    EXPECT_EQ(view->shadowRadius(), 4.0f);

    // 32-bit on the way in and out.
    view->layer()->setBorderWidth(0.1);
    EXPECT_EQ(view->borderWidth(), 0.1f);
    ASSERT_TRUE(view->setInspectable("borderWidth", 0.1));
    // Through the key, the value is narrowed to float before reaching the layer, so the layer
    // holds (double)0.1f rather than 0.1.
    EXPECT_EQ(view->layer()->borderWidth(), static_cast<double>(0.1f));
}

// The outline keys and the shadow keys are tried on each class. The label takes only the outline
// set, the table takes both, and the radio button takes the shadow set but not borderColor.
TEST(LayerStyleKeys, EachClassTakesItsOwnSet) {
    const uikit::Color red{1, 0, 0, 1};
    const std::vector<std::pair<std::string, uikit::AttributeValue>> shadowKeys = {
        {"shadowOffset", uikit::CGSize{0, 2}}, {"shadowColor", red}, {"shadowOpacity", 0.5}, {"shadowRadius", 3.0}};
    const std::vector<std::pair<std::string, uikit::AttributeValue>> outlineKeys = {
        {"cornerRadius", 4.0}, {"borderWidth", 1.0}, {"borderColor", red}, {"roundCorners", false}};

    auto label = std::make_shared<StandardLabel>();
    for (const auto& [key, value] : outlineKeys) EXPECT_TRUE(label->setInspectable(key, value)) << key;
    for (const auto& [key, value] : shadowKeys) EXPECT_FALSE(label->setInspectable(key, value)) << key;
    // The refused shadowOpacity left the label's layer at 0.
    EXPECT_EQ(label->layer()->shadowOpacity(), 0.0f) << "a refused key leaves the layer alone";
    EXPECT_TRUE(label->setInspectable("text", "still a label"));

    auto table = std::make_shared<StandardTableView>();
    for (const auto& [key, value] : outlineKeys) EXPECT_TRUE(table->setInspectable(key, value)) << key;
    for (const auto& [key, value] : shadowKeys) EXPECT_TRUE(table->setInspectable(key, value)) << key;
    // The class's own keys still reach its base: rowHeight sets the table's row height.
    EXPECT_TRUE(table->setInspectable("rowHeight", 50.0));
    EXPECT_EQ(table->rowHeight(), 50);

    // The radio button has no border colour key; its border width is its own 64-bit length.
    auto radio = std::make_shared<RadioButton>();
    EXPECT_FALSE(radio->setInspectable("borderColor", red));
    ASSERT_TRUE(radio->setInspectable("borderWidth", 0.1));
    // Unlike the float path above, the radio button's layer holds exactly 0.1.
    EXPECT_EQ(radio->layer()->borderWidth(), 0.1);
    for (const auto& [key, value] : shadowKeys) EXPECT_TRUE(radio->setInspectable(key, value)) << key;

    // A value of the wrong kind is refused.
    EXPECT_FALSE(std::make_shared<BaseButton>()->setInspectable("cornerRadius", "round"));
    EXPECT_FALSE(std::make_shared<BaseButton>()->setInspectable("roundCorners", "yes"));
}

TEST(ViewKitClasses, AreRegisteredUnderTheirOwnNames) {
    uikit::ClassRegistry registry;
    registerViewKitClasses(registry);
    // All thirteen names must make a view whose className() matches the name it was registered
    // under.
    for (const char* name : {"BaseButton", "StandardButton", "BaseImageView", "StandardImageView", "StandardView",
                             "StandardLabel", "StandardTableView", "StandardTextView", "BaseSwitch", "DashedLineView",
                             "DashedBorderView", "FadingView", "RadioButton"}) {
        const auto view = registry.makeView(name);
        ASSERT_TRUE(view) << name;
        EXPECT_EQ(view->className(), name);
    }
}

TEST(LayerStyledButtons, KeepAnIndexPathAndTheirButtonBehaviour) {
    auto button = std::make_shared<StandardButton>(uikit::CGRect{0, 0, 80, 30});
    // indexPath starts empty and is a plain field the caller assigns.
    EXPECT_FALSE(button->indexPath);
    button->indexPath = uikit::IndexPath::forRow(2, 1);
    ASSERT_TRUE(button->setInspectable("title", "Go"));
    EXPECT_EQ(button->titleForState(uikit::UIControlState::Normal), "Go");
    // A BaseImageView built with two nullopts has no image.
    auto image = std::make_shared<BaseImageView>(std::nullopt, std::nullopt);
    EXPECT_FALSE(image->image());
}

}  // namespace
}  // namespace pravix
