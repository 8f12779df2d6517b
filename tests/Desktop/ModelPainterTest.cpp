/*
 * Checks what ModelPainter draws on a Cairo canvas for a model window. Each test builds views or
 * layers under the fixture's white root screen, paints one slice through ModelWindowTest::paint,
 * and samples pixels with Canvas::at and near, whose tolerance absorbs antialiasing and rounding.
 * The cases cover corner radius, alpha, hidden views, borders, sublayer clipping, gradient and
 * shape layers, label text, the split of painting around a web view, and presented screens, which
 * show only after drain().
 */
#include "ModelTestSupport.h"

#include "Platform/QuartzCore/CAGradientLayer.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/WebKit/WKWebView.h"

namespace pravix::desktop::test {
namespace {

using uikit::CGRect;
using uikit::Color;

TEST_F(ModelWindowTest, BackgroundsHonourCornerRadiusAlphaHiddenAndBorders)
{
    // The square spans 10..90 with radius 30, so its corner arc is centred at (40, 40). The probe
    // (12, 12) lies about 39.6 from that centre, beyond the radius, so it shows the white root.
    auto rounded = addView(CGRect{10, 10, 80, 80}, Color{1, 0, 0, 1});
    rounded->layer()->setCornerRadius(30);
    auto faded = addView(CGRect{110, 10, 80, 80}, Color{0, 0, 1, 1});
    faded->setAlpha(0.5);
    auto hidden = addView(CGRect{10, 110, 80, 80}, Color{0, 1, 0, 1});
    hidden->setHidden(true);
    auto bordered = addView(CGRect{110, 110, 80, 80}, Color{1, 1, 1, 1});
    bordered->layer()->setBorderWidth(6);
    bordered->layer()->setBorderColor(Color{0, 0, 0, 1});

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_TRUE(near(canvas.at(50, 50), 255, 0, 0));
    EXPECT_TRUE(near(canvas.at(12, 12), 255, 255, 255)) << "the corner is cut off";
    // Blue at alpha 0.5 over white gives about (127, 127, 255), hence the tolerance of 8.
    EXPECT_TRUE(near(canvas.at(150, 50), 127, 127, 255, 8)) << "half-transparent blue over white";
    EXPECT_TRUE(near(canvas.at(50, 150), 255, 255, 255)) << "hidden views are not drawn";
    // The square starts at x = 110, so x = 112 lies inside its 6-point border, while x = 150 is
    // its white interior.
    EXPECT_TRUE(near(canvas.at(112, 150), 0, 0, 0)) << "the border lies inside the edge";
    EXPECT_TRUE(near(canvas.at(150, 150), 255, 255, 255));
}

TEST_F(ModelWindowTest, SublayersAreClippedOnlyWhenTheLayerMasksToBounds)
{
    // Each child sits at (50, 50) in its parent and is 100 wide, so it runs past the parent's
    // right edge at 100; only the first parent clips. In the window the first child covers 50..150
    // by 50..90 and the second 50..150 by 150..190.
    auto clipping = addView(CGRect{0, 0, 100, 100}, Color{1, 1, 1, 1});
    clipping->setClipsToBounds(true);
    addView(CGRect{50, 50, 100, 40}, Color{0, 0, 1, 1}, clipping);
    auto open = addView(CGRect{0, 100, 100, 100}, Color{1, 1, 1, 1});
    addView(CGRect{50, 50, 100, 40}, Color{0, 0, 1, 1}, open);

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_TRUE(near(canvas.at(75, 70), 0, 0, 255));
    EXPECT_TRUE(near(canvas.at(125, 70), 255, 255, 255)) << "cut at the clipping view's edge";
    EXPECT_TRUE(near(canvas.at(125, 170), 0, 0, 255)) << "spills over without clipping";
}

TEST_F(ModelWindowTest, GradientAndShapeLayersPaintTheirContent)
{
    // The expectations read the gradient from red at the top to blue at the bottom, so y = 100 of
    // 200 is the midpoint mix of about (127, 0, 127).
    auto gradient = std::make_shared<platform::quartzcore::CAGradientLayer>();
    gradient->setFrame(CGRect{0, 0, 100, 200});
    gradient->setColors({Color{1, 0, 0, 1}, Color{0, 0, 1, 1}});
    root->view()->layer()->addSublayer(gradient);

    auto shape = std::make_shared<platform::quartzcore::CAShapeLayer>();
    shape->setFrame(CGRect{100, 0, 100, 100});
    // The path is in the shape layer's own coordinates, so (20, 20, 60, 60) lands at 120..180 by
    // 20..80 in the window, centred at (150, 50). The point (122, 22) is inside that box's corner
    // but outside the curve.
    shape->setPath(uikit::CGPath::ellipse(CGRect{20, 20, 60, 60}));
    shape->setFillColor(Color{0, 1, 0, 1});
    root->view()->layer()->addSublayer(shape);

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_TRUE(near(canvas.at(50, 1), 255, 0, 0, 10));
    EXPECT_TRUE(near(canvas.at(50, 198), 0, 0, 255, 10));
    EXPECT_TRUE(near(canvas.at(50, 100), 127, 0, 127, 12)) << "halfway between the colours";
    EXPECT_TRUE(near(canvas.at(150, 50), 0, 255, 0)) << "inside the ellipse";
    EXPECT_TRUE(near(canvas.at(122, 22), 255, 255, 255)) << "outside the ellipse, inside its box";
}

TEST_F(ModelWindowTest, LabelsDrawTheirTextInsideTheirBounds)
{
    auto label = std::make_shared<uikit::UILabel>(CGRect{10, 10, 180, 40});
    label->setText("Prompt Copied");
    label->setFont(uikit::UIFont::boldSystemFont(24));
    root->view()->addSubview(label);
    // A label with no text. Nothing may be inked from y = 55 down, so this label draws nothing and
    // the first label's text stays within its 10..50 band.
    auto empty = std::make_shared<uikit::UILabel>(CGRect{10, 100, 180, 40});
    root->view()->addSubview(empty);

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_GT(canvas.inkIn(10, 10, 190, 50), 100);
    EXPECT_EQ(canvas.inkIn(0, 55, 200, 200), 0);
}

TEST_F(ModelWindowTest, AWebViewCutsThePaintingIntoTheSlicesBelowAndAboveIt)
{
    // The red view is added before the page and the green one after it, so they fall into the
    // slices below and above the page.
    auto container = addView(CGRect{20, 20, 160, 160}, Color{1, 1, 1, 1});
    container->setClipsToBounds(true);
    addView(CGRect{0, 0, 40, 40}, Color{1, 0, 0, 1}, container);  // below the page
    auto page = std::make_shared<platform::webkit::WKWebView>(CGRect{10, 10, 200, 100}, nullptr);
    container->addSubview(page);
    addView(CGRect{0, 140, 40, 20}, Color{0, 1, 0, 1}, container);  // above the page

    const auto placements = painter.webViews(*window);
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements[0].webView, page);
    // The page at (10, 10) inside the container at (20, 20) lands at (30, 30). At 200 wide it
    // would reach x = 230, but the container ends at x = 180, which leaves 150 visible.
    EXPECT_EQ(placements[0].frame, (CGRect{30, 30, 200, 100}));
    EXPECT_EQ(placements[0].visible, (CGRect{30, 30, 150, 100})) << "cut by the clipping container";

    Canvas below(200, 200);
    paint(below, 0);
    EXPECT_TRUE(near(below.at(25, 25), 255, 0, 0));
    EXPECT_TRUE(near(below.at(25, 170), 255, 255, 255));
    // The upper slice starts from a transparent canvas, so alpha 0 at (25, 25) shows that the
    // container and the red view are not painted again.
    Canvas above(200, 200);
    paint(above, 1);
    EXPECT_EQ(above.at(25, 25).a, 0) << "nothing of the lower slice is repeated";
    EXPECT_TRUE(near(above.at(25, 170), 0, 255, 0));

    page->setHidden(true);
    EXPECT_TRUE(painter.webViews(*window).empty()) << "a hidden page has no place";
}

TEST_F(ModelWindowTest, PresentedScreensAreDrawnOverTheirPresenterAndSheetsDimWhatShowsAbove)
{
    addView(CGRect{0, 0, 200, 200}, Color{0, 0, 1, 1});
    auto over = std::make_shared<uikit::UIViewController>();
    over->setModalPresentationStyle(uikit::UIModalPresentationStyle::OverFullScreen);
    over->view()->setBackgroundColor(Color{0, 0, 0, 0});
    addView(CGRect{50, 50, 100, 100}, Color{0, 1, 0, 1}, over->view());
    root->presentViewController(over, false);
    drain();

    Canvas overCanvas(200, 200);
    paint(overCanvas);
    EXPECT_TRUE(near(overCanvas.at(100, 100), 0, 255, 0)) << "the presented screen is on top";
    EXPECT_TRUE(near(overCanvas.at(10, 10), 0, 0, 255)) << "the presenter shows through around it";

    over->dismissViewController(false);
    drain();
    auto sheet = std::make_shared<uikit::UIViewController>();
    sheet->setModalPresentationStyle(uikit::UIModalPresentationStyle::PageSheet);
    sheet->view()->setBackgroundColor(Color{1, 1, 1, 1});
    root->presentViewController(sheet, false);
    drain();

    Canvas sheetCanvas(200, 200);
    paint(sheetCanvas);
    // The blue backdrop reads 191 in the strip above the sheet, about three quarters of 255.
    EXPECT_TRUE(near(sheetCanvas.at(100, 2), 0, 0, 191, 8)) << "the strip above the sheet is dimmed";
    EXPECT_TRUE(near(sheetCanvas.at(100, 100), 255, 255, 255)) << "the sheet itself is not";
}

}  // namespace
}  // namespace pravix::desktop::test
