// The view kit's drawn views as the desktop host paints them: dashes with their lengths and caps,
// the rounded dashed border, a gradient mask that fades by its opacity, and the radio button's
// knob on its way.
#include "ModelTestSupport.h"

#include "Pravix/Views/DashedBorderView.h"
#include "Pravix/Views/DashedLineView.h"
#include "Pravix/Views/FadingView.h"
#include "Pravix/Views/RadioButton.h"
#include "Desktop/FadeAnimator.h"

namespace pravix::desktop::test {
namespace {

using uikit::CGRect;
using uikit::Color;

TEST_F(ModelWindowTest, ADashedLineShowsItsDashesAndGapsWithSquareEnds)
{
    auto line = std::make_shared<DashedLineView>(CGRect{10, 20, 120, 6});
    line->perDashLength = 10;
    line->spaceBetweenDash = 5;
    line->dashColor = Color{0, 0, 0, 1};
    root->view()->addSubview(line);
    auto upright = std::make_shared<DashedLineView>(CGRect{150, 20, 4, 100});
    upright->dashColor = Color{0, 0, 1, 1};
    root->view()->addSubview(upright);

    Canvas canvas(200, 200);
    paint(canvas);
    // Dash 10, gap 5, from the left edge: 10..20 ink, 20..25 gap, 25..35 ink.
    EXPECT_TRUE(near(canvas.at(15, 23), 0, 0, 0)) << "inside the first dash";
    EXPECT_TRUE(near(canvas.at(19, 23), 0, 0, 0)) << "its last pixel";
    EXPECT_TRUE(near(canvas.at(21, 23), 255, 255, 255)) << "butt caps end the dash at its length";
    EXPECT_TRUE(near(canvas.at(24, 23), 255, 255, 255));
    EXPECT_TRUE(near(canvas.at(26, 23), 0, 0, 0)) << "the second dash";
    EXPECT_TRUE(near(canvas.at(15, 20), 0, 0, 0)) << "as thick as the view";
    EXPECT_TRUE(near(canvas.at(15, 26), 255, 255, 255));
    // The upright line runs down the middle with the default 2-point dashes.
    EXPECT_TRUE(near(canvas.at(152, 21), 0, 0, 255));
    EXPECT_TRUE(near(canvas.at(152, 23), 255, 255, 255));
    EXPECT_TRUE(near(canvas.at(152, 25), 0, 0, 255));
}

TEST_F(ModelWindowTest, ADashedBorderFollowsTheRoundedEdgeOnlyWhenLoadedFromAStoryboard)
{
    // Half a point in, so that the one-point stroke centred on the edge covers whole pixels.
    auto loaded = std::make_shared<DashedBorderView>(CGRect{20.5, 20.5, 120, 60});
    loaded->lineColor = Color{1, 0, 0, 1};
    loaded->cornerRadi = 12;
    loaded->awakeFromNib();  // what the storyboard loader runs once the attributes are set
    root->view()->addSubview(loaded);
    auto inCode = std::make_shared<DashedBorderView>(CGRect{20, 120, 120, 60});
    inCode->lineColor = Color{1, 0, 0, 1};
    root->view()->addSubview(inCode);

    Canvas canvas(200, 200);
    paint(canvas);
    // Along the top edge the dashes alternate with gaps.
    int inked = 0;
    int gaps = 0;
    for (int x = 34; x < 126; ++x) {
        const Pixel p = canvas.at(x, 20);
        if (p.r > 200 && p.g < 120) {
            ++inked;
        } else if (near(p, 255, 255, 255, 20)) {
            ++gaps;
        }
    }
    EXPECT_GT(inked, 30) << "dashes";
    EXPECT_GT(gaps, 30) << "and gaps between them";
    EXPECT_TRUE(near(canvas.at(21, 21), 255, 255, 255, 20)) << "the corner is rounded off";
    EXPECT_EQ(canvas.inkIn(30, 30, 130, 70), 0) << "only the edge is drawn";
    EXPECT_EQ(canvas.inkIn(15, 115, 145, 185), 0) << "a view made in code shows no border";
}

TEST_F(ModelWindowTest, AFadingViewHidesItsStartEdgeThroughTheMasksOpacity)
{
    auto plain = std::make_shared<FadingView>(CGRect{0, 0, 100, 200});
    plain->setBackgroundColor(Color{1, 0, 0, 1});
    root->view()->addSubview(plain);
    auto inverted = std::make_shared<FadingView>(CGRect{100, 0, 100, 200});
    inverted->setBackgroundColor(Color{0, 0, 1, 1});
    inverted->setInvertMode(true);
    root->view()->addSubview(inverted);
    root->view()->layoutIfNeeded();

    Canvas canvas(200, 200);
    paint(canvas);
    // Without invertMode: invisible over the top 5 % (10 points), fading in to 10 % (20 points).
    EXPECT_TRUE(near(canvas.at(50, 5), 255, 255, 255)) << "the window shows through";
    const Pixel half = canvas.at(50, 15);
    EXPECT_TRUE(near(half, 255, 128, 128, 30)) << half.r << "," << half.g << "," << half.b;
    EXPECT_TRUE(near(canvas.at(50, 100), 255, 0, 0));
    EXPECT_TRUE(near(canvas.at(50, 199), 255, 0, 0));
    // Inverted: only the top 10 % shows, fading out from 5 %.
    EXPECT_TRUE(near(canvas.at(150, 5), 0, 0, 255));
    EXPECT_TRUE(near(canvas.at(150, 15), 128, 128, 255, 30));
    EXPECT_TRUE(near(canvas.at(150, 100), 255, 255, 255));
}

TEST_F(ModelWindowTest, AMaskedLayersSublayersAreMaskedToo)
{
    auto fading = std::make_shared<FadingView>(CGRect{0, 0, 200, 100});
    fading->setHorizontalMode(true);
    root->view()->addSubview(fading);
    addView(CGRect{0, 0, 200, 100}, Color{0, 0.5, 0, 1}, fading);
    root->view()->layoutIfNeeded();

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_TRUE(near(canvas.at(4, 50), 255, 255, 255)) << "the left 5 % is hidden, child and all";
    EXPECT_TRUE(near(canvas.at(150, 50), 0, 128, 0));
}

// The knob grows from the ring's middle to fill it along its 0.2 s ease-in, and is drawn on its
// way: a frame half-way shows it between nothing and the whole, and not yet half grown.
TEST_F(ModelWindowTest, TheRadioKnobGrowsFrameByFrame)
{
    FadeAnimator animations([this] { return std::vector<std::shared_ptr<uikit::UIWindow>>{window}; });
    ModelPainter animated(&animations);
    auto radio = std::make_shared<RadioButton>(CGRect{20, 20, 48, 48});
    radio->setBorderWidth(4);
    radio->setThemeColor(Color{1, 0, 0, 1});
    radio->setDisabledColor(Color{0, 0, 1, 1});
    root->view()->addSubview(radio);
    root->view()->layoutIfNeeded();
    drain();

    // The knob's width on the middle row, inside the ring (the ring is 4 points, the knob inset by 8).
    const auto knobWidth = [&] {
        Canvas canvas(200, 200);
        animated.beginFrame(0);
        animated.paintSlice(canvas.cr(), *window, 0);
        animated.endFrame();
        int width = 0;
        for (int x = 20 + 5; x < 20 + 48 - 5; ++x) {
            if (near(canvas.at(x, 44), 255, 0, 0, 40)) ++width;
        }
        return width;
    };
    EXPECT_EQ(knobWidth(), 0) << "not selected: no knob";

    radio->setStatus(true);
    drain();  // the knob's animation starts on the next turn of the queue
    auto& queue = platform::dispatch::MainQueue::shared();
    const int start = knobWidth();
    queue.advance(0.1);
    const int middle = knobWidth();
    queue.advance(0.05);
    const int later = knobWidth();
    queue.advance(0.1);
    animations.update();
    const int end = knobWidth();
    EXPECT_LE(start, 1);
    EXPECT_GT(middle, 2) << "half-way the knob shows";
    EXPECT_LT(middle, 16) << "ease-in: less than half grown at half the time";
    EXPECT_GT(later, middle);
    EXPECT_LT(later, end);
    EXPECT_NEAR(end, 32, 1);
    EXPECT_FALSE(animations.isAnimating());
}

}  // namespace
}  // namespace pravix::desktop::test
