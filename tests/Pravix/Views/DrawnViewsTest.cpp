// The kit's drawn views: what they record in a draw pass and the layer state they keep, which is
// what the desktop host paints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/QuartzCore/CGContext.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Views/DashedBorderView.h"
#include "Pravix/Views/DashedLineView.h"
#include "Pravix/Views/FadingView.h"
#include "Pravix/Views/ViewKitClasses.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
namespace qc = platform::quartzcore;

// Runs one draw pass into a fresh recording context and returns the operations it recorded, in
// order.
std::vector<qc::CGDrawOperation> drawn(uikit::UIView& view) {
    qc::CGContext context;
    view.drawInContext(context);
    return context.operations();
}

TEST(DashedLineViewTest, DrawsOneDashedLineAlongTheLongerSide) {
    struct Case {
        const char* name;
        uikit::CGRect frame;
        uikit::CGPoint from;
        uikit::CGPoint to;
        double width;
    };
    // The line runs along the middle of the longer side, and the stroke width equals the shorter
    // side. A square counts as wide, so 50 by 50 gives a horizontal line at y 25 with width 50.
    const std::vector<Case> cases = {
        {"wide", {0, 0, 100, 2}, {0, 1}, {100, 1}, 2},
        {"tall", {0, 0, 2, 100}, {1, 0}, {1, 100}, 2},
        {"square runs across", {0, 0, 50, 50}, {0, 25}, {50, 25}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = std::make_shared<DashedLineView>(c.frame);
        const auto operations = drawn(*line);
        ASSERT_EQ(operations.size(), 1u);
        const auto& stroke = operations.front();
        EXPECT_EQ(stroke.kind, qc::CGDrawOperation::Kind::Stroke);
        EXPECT_EQ(stroke.path.elements(),
                  (std::vector<qc::CGPath::Element>{qc::CGPath::MoveTo{c.from}, qc::CGPath::LineTo{c.to}}));
        EXPECT_EQ(stroke.lineWidth, c.width);
        // Left unset, the dash and the gap are both 2 and the colour is light gray.
        EXPECT_EQ(stroke.dashLengths, (std::vector<double>{2, 2}));
        EXPECT_EQ(stroke.dashPhase, 0);
        EXPECT_EQ(stroke.lineCap, qc::CGLineCap::Butt);
        EXPECT_EQ(stroke.color, uikit::UIColor::lightGray());
    }
}

TEST(DashedLineViewTest, ReadsItsFieldsOnEachDrawPass) {
    auto line = std::make_shared<DashedLineView>(uikit::CGRect{0, 0, 100, 4});
    // setInspectable returns whether the named field accepted the value. The new values show up in
    // the next draw with no other call.
    ASSERT_TRUE(line->setInspectable("perDashLength", 6));
    ASSERT_TRUE(line->setInspectable("spaceBetweenDash", 3.5));
    ASSERT_TRUE(line->setInspectable("dashColor", uikit::Color{1, 0, 0, 1}));
    const auto operations = drawn(*line);
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations.front().dashLengths, (std::vector<double>{6, 3.5}));
    EXPECT_EQ(operations.front().color, (uikit::Color{1, 0, 0, 1}));
}

// A storyboard whose one scene holds a dashed border view with the given attributes.
class DashedBorderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The view classes must be registered before the storyboard can build DashedBorderView
        // from its class name.
        registerViewKitClasses(*registry_);
        std::filesystem::create_directories(folder());
    }

    // The storyboard is a folder that holds one JSON file per scene.
    std::filesystem::path folder() const { return temp_.path() / "Main.storyboard"; }

    std::shared_ptr<DashedBorderView> loaded(const std::string& attributes) {
        // attributes is spliced raw into a JSON array, so callers pass comma-separated objects or
        // an empty string.
        std::ofstream(folder() / "Scene.json")
            << R"({"class": "UIViewController", "view": {"class": "UIView", "frame": [0, 0, 200, 200], "subviews": [)"
            << R"({"class": "DashedBorderView", "frame": [10, 10, 100, 60], "attributes": [)" << attributes
            << "]}]}}";
        auto storyboard = uikit::Storyboard::open(folder(), registry_);
        // The controller is kept in the fixture so that it lives as long as the test.
        controller_ = storyboard->instantiateViewController("Scene");
        return std::dynamic_pointer_cast<DashedBorderView>(controller_->view()->subviews().at(0));
    }

    test::TempDir temp_;
    std::shared_ptr<uikit::ClassRegistry> registry_ = std::make_shared<uikit::ClassRegistry>();
    std::shared_ptr<uikit::UIViewController> controller_;
};

TEST_F(DashedBorderViewTest, LoadedFromTheStoryboardItStylesAndShowsItsBorderLayer) {
    // Colour, dash length, spacing and corner radius all come in as storyboard attributes.
    const auto view = loaded(R"({"key": "lineColor", "value": {"color": "#FF0000"}},)"
                             R"({"key": "lineLength", "value": 4}, {"key": "lineSpacing", "value": 3},)"
                             R"({"key": "cornerRadi", "value": 10})");
    ASSERT_TRUE(view);
    const auto& border = view->borderLayer;
    EXPECT_EQ(border->superlayer(), view->layer());
    EXPECT_EQ(border->strokeColor(), (uikit::Color{1, 0, 0, 1}));
    EXPECT_EQ(border->lineDashPattern(), (std::vector<double>{4, 3}));
    EXPECT_EQ(border->fillColor(), uikit::UIColor::clear());
    EXPECT_EQ(border->backgroundColor(), uikit::UIColor::clear());
    EXPECT_EQ(border->frame(), uikit::CGRect{}) << "frame and line width stay the shape layer's";
    EXPECT_EQ(border->lineWidth(), 1);

    // Each draw pass shapes the border over the area drawn, with the radius of that moment.
    EXPECT_TRUE(drawn(*view).empty()) << "the view records no drawing of its own";
    // The path is a rounded rectangle over the view's bounds, origin 0,0 at size 100 by 60, not
    // over its frame at 10,10.
    EXPECT_EQ(border->path(), uikit::CGPath::roundedRect({0, 0, 100, 60}, 10));
    // After loading, a new radius reaches the path on the next draw, but a new line length leaves
    // the dash pattern as it was.
    view->cornerRadi = 4;
    view->lineLength = 20;
    drawn(*view);
    EXPECT_EQ(border->path(), uikit::CGPath::roundedRect({0, 0, 100, 60}, 4));
    EXPECT_EQ(border->lineDashPattern(), (std::vector<double>{4, 3})) << "the dashes count as loaded";

    // An unchanged path does not mark the layer for another pass.
    border->clearNeedsDisplay();
    drawn(*view);
    EXPECT_FALSE(border->needsDisplay());
}

TEST_F(DashedBorderViewTest, DefaultsAreAWhiteSevenBySevenDash) {
    // With an empty attribute list every default holds, and the radius drawn is 6.
    const auto view = loaded("");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->borderLayer->strokeColor(), uikit::UIColor::white());
    EXPECT_EQ(view->borderLayer->lineDashPattern(), (std::vector<double>{7, 7}));
    drawn(*view);
    EXPECT_EQ(view->borderLayer->path(), uikit::CGPath::roundedRect({0, 0, 100, 60}, 6));
}

TEST(DashedBorderViewMadeInCode, ShowsNoBorder) {
    // Made in code, the view's border layer exists but stays detached and unstyled, unlike the
    // storyboard-loaded views above.
    auto view = std::make_shared<DashedBorderView>(uikit::CGRect{0, 0, 100, 60});
    drawn(*view);
    EXPECT_FALSE(view->borderLayer->superlayer());
    EXPECT_TRUE(view->layer()->sublayers().empty());
    EXPECT_FALSE(view->borderLayer->strokeColor()) << "never styled";
}

// The mask's opacity at a fraction of the way along the gradient.
double opacityAt(const FadingView& view, uikit::CGPoint unit) {
    // Samples the mask at a point in unit coordinates. -1 marks a point with no colour, so a
    // failed sample cannot pass as a real opacity.
    const auto color = view.gradientLayerMask->colorAt(unit);
    return color ? color->alpha : -1;
}

TEST(FadingViewTest, TheMaskIsInstalledAtOnceAndFollowsTheBoundsAtLayout) {
    auto view = std::make_shared<FadingView>(uikit::CGRect{0, 0, 100, 200});
    // The mask is in place before any layout has run.
    EXPECT_EQ(view->layer()->mask(), view->gradientLayerMask);
    view->layoutIfNeeded();
    const auto& mask = *view->gradientLayerMask;
    EXPECT_EQ(mask.frame(), (uikit::CGRect{0, 0, 100, 200}));
    // The default stops put clear at 0.05 and black at 0.1 of the gradient's length, so the fade
    // fills that band.
    EXPECT_EQ(mask.locations(), (std::vector<double>{0.05, 0.1}));
    EXPECT_EQ(mask.colors(), (std::vector<uikit::Color>{uikit::UIColor::clear(), uikit::UIColor::black()}));

    // After a frame change, the mask follows only once layout runs.
    view->setFrame({0, 0, 300, 50});
    view->layoutIfNeeded();
    EXPECT_EQ(mask.frame(), (uikit::CGRect{0, 0, 300, 50}));
}

TEST(FadingViewTest, TheFadeHidesTheStartEdgeOrKeepsItWhenInverted) {
    struct Case {
        const char* name;
        bool invert;
        double at3;   // inside the first 5 %
        double at75;  // half way through the fade
        double at50;  // well past it
    };
    // Along the default top-to-bottom axis, 0.075 lies half way between the stops 0.05 and 0.1,
    // which gives 0.5 either way. Inverting swaps the two ends, so 0 and 1 become 1 and 0.
    const std::vector<Case> cases = {{"plain", false, 0, 0.5, 1}, {"inverted", true, 1, 0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<FadingView>(uikit::CGRect{0, 0, 100, 100});
        ASSERT_TRUE(view->setInspectable("invertMode", c.invert));
        view->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(opacityAt(*view, {0.5, 0.03}), c.at3);
        EXPECT_NEAR(opacityAt(*view, {0.5, 0.075}), c.at75, 1e-9);
        EXPECT_DOUBLE_EQ(opacityAt(*view, {0.5, 0.5}), c.at50);
    }
}

TEST(FadingViewTest, TheModesPickTheEdgeOrCornerTheFadeStartsFrom) {
    struct Case {
        const char* name;
        bool horizontal;
        bool diagonal;
        uikit::CGPoint start;
        uikit::CGPoint end;
    };
    // The two flags combine. Neither gives top to bottom, diagonal alone gives top-left,
    // horizontal alone gives left, and both give top-right, with each end point opposite its
    // start.
    const std::vector<Case> cases = {
        {"from the top", false, false, {0.5, 0}, {0.5, 1}},
        {"from the top left corner", false, true, {0, 0}, {1, 1}},
        {"from the left", true, false, {0, 0.5}, {1, 0.5}},
        {"from the top right corner", true, true, {1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<FadingView>(uikit::CGRect{0, 0, 100, 100});
        ASSERT_TRUE(view->setInspectable("horizontalMode", c.horizontal));
        ASSERT_TRUE(view->setInspectable("diagonalMode", c.diagonal));
        EXPECT_EQ(view->gradientLayerMask->startPoint(), c.start) << "set at once";
        EXPECT_EQ(view->gradientLayerMask->endPoint(), c.end);
        view->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(opacityAt(*view, c.start), 0) << "invisible where the fade starts";
        EXPECT_DOUBLE_EQ(opacityAt(*view, c.end), 1);
    }
}

TEST(FadingViewTest, LocationsChangeAtOnce) {
    auto view = std::make_shared<FadingView>(uikit::CGRect{0, 0, 100, 100});
    // Only the first stop changes, so the default 0.1 stays even though it now lies below 0.2.
    ASSERT_TRUE(view->setInspectable("startLocation", 0.2));
    EXPECT_EQ(view->gradientLayerMask->locations(), (std::vector<double>{0.2, 0.1}));
    ASSERT_TRUE(view->setInspectable("endLocation", 0.6));
    EXPECT_EQ(view->gradientLayerMask->locations(), (std::vector<double>{0.2, 0.6}));
    // A string is refused for this boolean field, and setInspectable returns false.
    EXPECT_FALSE(view->setInspectable("invertMode", "yes"));
}

}  // namespace
}  // namespace pravix
