/*
 * Checks a layer model's invariants: frame, bounds and position derived from one another, a
 * sublayer tree in which adding a layer elsewhere takes it from its old parent, the platform
 * defaults, and a class-wide change observer. It also covers shape-layer defaults, path bounding
 * boxes with clamped rounded corners, and gradient colours sampled along an axis. Further tests
 * cover a drawing context that records strokes with the state of that moment, and hex colour
 * parsing. Each test builds its own objects; the observer is static and is cleared after use.
 */
#include <gtest/gtest.h>

#include "Platform/QuartzCore/CAGradientLayer.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/QuartzCore/CGContext.h"

namespace qc = platform::quartzcore;
using qc::CALayer;
using qc::CGPath;
using qc::CGRect;
using qc::Color;

TEST(CALayerTest, FrameBoundsAndPositionStayConsistent) {
    auto layer = std::make_shared<CALayer>();
    // Frame {10,20,100,40} gives bounds of the same size at origin 0 and a position at its centre:
    // 10 + 100/2 = 60 and 20 + 40/2 = 40.
    layer->setFrame({10, 20, 100, 40});
    EXPECT_EQ(layer->bounds(), CGRect(0, 0, 100, 40));
    EXPECT_EQ(layer->position(), (qc::CGPoint{60, 40}));

    layer->setPosition({0, 0});
    // Moving the centre to the origin puts the frame's corner at −50, −20.
    EXPECT_EQ(layer->frame(), CGRect(-50, -20, 100, 40));
    layer->setBounds({5, 5, 20, 10});  // bounds origin scrolls content; frame keeps its centre
    // The new size 20×10 sits around the unchanged centre, so the corner is at −10, −5.
    EXPECT_EQ(layer->frame(), CGRect(-10, -5, 20, 10));
}

TEST(CALayerTest, AddingASublayerMovesItAndReAddingBringsItToTheTop) {
    auto a = std::make_shared<CALayer>();
    auto b = std::make_shared<CALayer>();
    auto x = std::make_shared<CALayer>();
    auto y = std::make_shared<CALayer>();
    a->addSublayer(x);
    a->addSublayer(y);
    // Re-adding x moves it from bottom to top: [x, y] becomes [y, x].
    a->addSublayer(x);
    ASSERT_EQ(a->sublayers().size(), 2u);
    EXPECT_EQ(a->sublayers()[0], y);
    EXPECT_EQ(a->sublayers()[1], x);

    // A layer has one parent, so adding x to b takes it out of a.
    b->addSublayer(x);
    EXPECT_EQ(a->sublayers().size(), 1u);
    EXPECT_EQ(x->superlayer(), b);

    // Inserting below y takes x back from b and places it first.
    a->insertSublayerBelow(x, *y);
    EXPECT_EQ(a->sublayers()[0], x);
    EXPECT_TRUE(b->sublayers().empty());

    x->removeFromSuperlayer();
    EXPECT_EQ(x->superlayer(), nullptr);
    EXPECT_EQ(a->sublayers().size(), 1u);
}

TEST(CALayerTest, LayerCannotContainItselfAndMaskLeavesTheTree) {
    auto a = std::make_shared<CALayer>();
    // Adding a layer to itself is ignored.
    a->addSublayer(a);
    EXPECT_TRUE(a->sublayers().empty());

    auto mask = std::make_shared<CALayer>();
    a->addSublayer(mask);
    // Becoming the mask removes the layer from the sublayers, while mask() still returns it.
    a->setMask(mask);
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(a->mask(), mask);
}

TEST(CALayerTest, DefaultsAreThePlatformsAndChangesAreObserved) {
    CALayer layer;
    EXPECT_EQ(layer.shadowColor(), Color(0, 0, 0, 1));
    EXPECT_EQ(layer.shadowOpacity(), 0.0f);
    EXPECT_EQ(layer.shadowOffset(), (qc::CGSize{0, -3}));
    EXPECT_EQ(layer.shadowRadius(), 3.0);
    EXPECT_EQ(layer.borderWidth(), 0.0);
    EXPECT_FALSE(layer.backgroundColor().has_value());

    int changes = 0;
    // The observer is static and captures a local, so it is cleared before changes goes out of
    // scope.
    CALayer::setChangeObserver([&](CALayer&) { ++changes; });
    layer.clearNeedsDisplay();
    layer.setShadowOpacity(0.5f);
    layer.setShadowRadius(4);
    CALayer::setChangeObserver(nullptr);
    // Only the two setters count; clearNeedsDisplay is not reported, and the setters mark the
    // layer for display again.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(layer.needsDisplay());
    EXPECT_EQ(layer.shadowOpacity(), 0.5f);
    EXPECT_EQ(layer.shadowRadius(), 4.0);
}

TEST(CAShapeLayerTest, DefaultsAndDashPattern) {
    qc::CAShapeLayer shape;
    EXPECT_FALSE(shape.strokeColor().has_value());
    EXPECT_EQ(shape.fillColor(), Color(0, 0, 0, 1));
    EXPECT_EQ(shape.lineWidth(), 1.0);
    shape.setLineDashPattern({7, 7});
    shape.setPath(CGPath::roundedRect({0, 0, 100, 50}, 6));
    EXPECT_EQ(shape.lineDashPattern(), (std::vector<double>{7, 7}));
    ASSERT_TRUE(shape.path().has_value());
    EXPECT_EQ(shape.path()->boundingBox(), CGRect(0, 0, 100, 50));
}

TEST(CGPathTest, RoundedRectCornersAreClampedAndBoundingBoxCoversEveryElement) {
    CGPath path;
    // Radii of 30 are clamped to half the rectangle: 20/2 = 10 wide and 10/2 = 5 high.
    path.addRoundedRect({0, 0, 20, 10}, 30, 30);
    const auto& rounded = std::get<CGPath::RoundedRect>(path.elements().front());
    EXPECT_EQ(rounded.cornerWidth, 10);
    EXPECT_EQ(rounded.cornerHeight, 5);

    path.moveTo({-5, 3});
    path.addLineTo({40, 12});
    path.closeSubpath();
    // The union of the rectangle 0..20 × 0..10 and the line from (−5,3) to (40,12) runs x from −5
    // to 40 (width 45) and y from 0 to 12. An empty path gives the zero rectangle.
    EXPECT_EQ(path.boundingBox(), CGRect(-5, 0, 45, 12));
    EXPECT_EQ(CGPath().boundingBox(), CGRect());
}

TEST(CAGradientLayerTest, ColourAlongTheAxisFollowsLocations) {
    // A mask fading in from the top: clear up to 5 %, opaque from 10 %.
    qc::CAGradientLayer gradient;
    gradient.setColors({Color(0, 0, 0, 0), Color(0, 0, 0, 1)});
    // The locations put the first colour at 5 % and the last at 10 % along the axis; points
    // outside that span take the nearer end colour.
    gradient.setLocations(std::vector<double>{0.05, 0.1});
    struct Case {
        qc::CGPoint point;
        double alpha;
    };
    // Along the default axis only y matters in these points: y = 0.075 lies halfway between 0.05
    // and 0.1, giving alpha 0.5 even at x = 0.2.
    for (const Case& c : {Case{{0.5, 0.0}, 0.0}, Case{{0.5, 0.05}, 0.0}, Case{{0.2, 0.075}, 0.5},
                          Case{{0.5, 0.1}, 1.0}, Case{{0.9, 0.8}, 1.0}}) {
        const auto color = gradient.colorAt(c.point);
        ASSERT_TRUE(color.has_value());
        EXPECT_NEAR(color->alpha, c.alpha, 1e-9) << c.point.x << "," << c.point.y;
    }

    // Diagonal from the top-right corner to the bottom-left, colours spread evenly.
    gradient.setStartPoint({1, 0});
    gradient.setEndPoint({0, 1});
    gradient.setLocations(std::nullopt);
    EXPECT_NEAR(gradient.colorAt({1, 0})->alpha, 0.0, 1e-9);
    EXPECT_NEAR(gradient.colorAt({0, 1})->alpha, 1.0, 1e-9);
    // (0.5, 0.5) lies halfway along the diagonal, so alpha is 0.5. Without locations, the two
    // colours sit at 0 and 1.
    EXPECT_NEAR(gradient.colorAt({0.5, 0.5})->alpha, 0.5, 1e-9);
    // With no colours set there is nothing to sample.
    EXPECT_FALSE(qc::CAGradientLayer().colorAt({0, 0}).has_value());
}

TEST(CGContextTest, RecordsStrokesWithTheStateAtTheTimeOfStroking) {
    qc::CGContext context;
    context.beginPath();
    context.moveTo({0, 1});
    context.addLineTo({100, 1});
    context.setLineWidth(2);
    context.setLineDash(0, {2, 2});
    context.setStrokeColor(Color(0.5, 0.5, 0.5, 1));
    // The stroke records the width, dash and colour set at this moment, and clears the current
    // path.
    context.strokePath();
    context.setLineWidth(9);  // after the stroke: must not change it

    ASSERT_EQ(context.operations().size(), 1u);
    const auto& stroke = context.operations().front();
    EXPECT_EQ(stroke.kind, qc::CGDrawOperation::Kind::Stroke);
    EXPECT_EQ(stroke.lineWidth, 2);
    EXPECT_EQ(stroke.dashLengths, (std::vector<double>{2, 2}));
    // The cap was never set, so the default Butt is recorded.
    EXPECT_EQ(stroke.lineCap, qc::CGLineCap::Butt);
    // moveTo and addLineTo give two elements.
    EXPECT_EQ(stroke.path.elements().size(), 2u);
    EXPECT_TRUE(context.currentPath().isEmpty());
}

TEST(ColorTest, HexParsingAndConversionToTheBundleRecord) {
    // Each pair of hex digits maps to a channel over 255: FF → 1, 80 → 128/255, 00 → 0. Six digits
    // leave alpha at 1, and a fourth pair sets it. The '#' is optional; four digits, or digits
    // that are not hex, give no colour.
    EXPECT_EQ(Color::fromHex("#FF8000"), Color(1, 128.0 / 255, 0, 1));
    EXPECT_EQ(Color::fromHex("ff800080"), Color(1, 128.0 / 255, 0, 128.0 / 255));
    EXPECT_FALSE(Color::fromHex("#FF80").has_value());
    EXPECT_FALSE(Color::fromHex("#GG8000").has_value());

    const platform::foundation::Color record = Color::white(0.2, 0.5);
    // white(0.2, 0.5) converts to foundation::Color and back as grey 0.2 in every channel with
    // alpha 0.5.
    EXPECT_EQ(Color(record), Color(0.2, 0.2, 0.2, 0.5));
}
