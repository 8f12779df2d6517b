// Input while screens are presented: only the topmost presented screen takes it, and a sheet
// closes by Escape or a downward drag.
#include "ModelTestSupport.h"

#include "Desktop/WindowStage.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIPresentationController.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/WebKit/WKWebView.h"

#include <string>
#include <vector>

namespace pravix::desktop::test {
namespace {

using uikit::CGPoint;
using uikit::CGRect;
using uikit::Color;

// Two rows, both built from the "row" cell class that SetUp registers.
class FewRows : public uikit::UITableViewDataSource {
public:
    std::int64_t tableViewNumberOfRowsInSection(uikit::UITableView&, std::int64_t) override { return 2; }
    std::shared_ptr<uikit::UITableViewCell> tableViewCellForRowAtIndexPath(uikit::UITableView& table,
        const uikit::IndexPath& path) override
    {
        return table.dequeueReusableCell("row", path);
    }
};

// Records the presentation delegate's callbacks in order, so a test can tell a dismissal ("will",
// then "did") from a refused one ("attempt").
class Closing : public uikit::UIAdaptivePresentationControllerDelegate {
public:
    std::vector<std::string> heard;
    void presentationControllerWillDismiss(uikit::UIPresentationController&) override { heard.push_back("will"); }
    void presentationControllerDidDismiss(uikit::UIPresentationController&) override { heard.push_back("did"); }
    void presentationControllerDidAttemptToDismiss(uikit::UIPresentationController&) override
    {
        heard.push_back("attempt");
    }
};

// The home screen is a page filling the window; a sheet with a short list is presented over it.
class PresentedInputTest : public ModelWindowTest {
protected:
    void SetUp() override
    {
        ModelWindowTest::SetUp();
        // The page fills the window beneath the sheet, so any input that got past the sheet would
        // land on it. The delegate is set before the sheet is presented, and the rows load only
        // after drain() has completed the presentation.
        page = std::make_shared<platform::webkit::WKWebView>(CGRect{0, 0, 200, 200}, nullptr);
        root->view()->addSubview(page);
        sheet = std::make_shared<uikit::UIViewController>();
        sheet->setModalPresentationStyle(uikit::UIModalPresentationStyle::PageSheet);
        sheet->presentationController()->setDelegate(closing);
        list = std::make_shared<uikit::UITableView>(CGRect{0, 0, 200, 190});
        list->registerCellClass<uikit::UITableViewCell>("row");
        list->setDataSource(rows);
        sheet->view()->addSubview(list);
        root->presentViewController(sheet, false);
        drain();
        list->reloadData();
    }

    std::shared_ptr<platform::webkit::WKWebView> page;
    std::shared_ptr<uikit::UIViewController> sheet;
    std::shared_ptr<uikit::UITableView> list;
    // The fixture keeps the data source and the delegate alive for the whole test.
    std::shared_ptr<FewRows> rows = std::make_shared<FewRows>();
    std::shared_ptr<Closing> closing = std::make_shared<Closing>();
};

TEST_F(PresentedInputTest, TheWheelOverASheetNeverReachesThePageBeneath)
{
    WindowStage stage(window, nullptr);
    // A positive top means a strip of the page shows above the sheet. A true result from scroll
    // means the stage consumed the wheel, even where the list did not move.
    ASSERT_GT(sheet->view()->frame().minY(), 0);
    EXPECT_TRUE(stage.scroll(CGPoint{100, 100}, 0, 3)) << "a list with nothing to scroll still keeps the wheel";
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_TRUE(stage.scroll(CGPoint{100, 3}, 0, 3)) << "the strip above the sheet belongs to no page";
}

TEST_F(PresentedInputTest, AClickBesideASheetReachesNeitherThePageNorTheScreenBeneath)
{
    WindowStage stage(window, nullptr);
    auto button = std::make_shared<uikit::UIButton>(CGRect{0, 0, 200, 8});
    int taps = 0;
    // The button lies under the strip above the sheet, at y 0..8 of the root screen, where the
    // click at y = 4 falls.
    button->addTarget(uikit::UIControlEvent::TouchUpInside, [&] { ++taps; });
    root->view()->addSubview(button);

    EXPECT_TRUE(stage.press(CGPoint{100, 4}, 1)) << "not the page's click";
    stage.release(CGPoint{100, 4});
    drain();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(root->presentedViewController(), sheet) << "a page sheet stays when the strip above it is clicked";
}

TEST_F(PresentedInputTest, EscapeClosesASheetButNeverAFullScreenScreen)
{
    WindowStage stage(window, nullptr);
    // The sheet is dismissed as if the person closed it, so the delegate hears "will" then "did".
    // When nothing is left to close, escape returns false so the key goes on.
    EXPECT_TRUE(stage.escape());
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(closing->heard, (std::vector<std::string>{"will", "did"}));
    EXPECT_FALSE(stage.escape()) << "nothing left to close: the key goes on";

    auto cover = std::make_shared<uikit::UIViewController>();
    cover->setModalPresentationStyle(uikit::UIModalPresentationStyle::FullScreen);
    root->presentViewController(cover, false);
    drain();
    EXPECT_FALSE(stage.escape());
    drain();
    EXPECT_EQ(root->presentedViewController(), cover);
}

TEST_F(PresentedInputTest, ADownwardDragPullsTheSheetAndClosesItWhenReleasedFarEnough)
{
    WindowStage stage(window, nullptr);
    const double top = sheet->view()->frame().minY();

    // A short pull goes back.
    ASSERT_TRUE(stage.press(CGPoint{100, 50}, 1));
    stage.drag(CGPoint{100, 70});
    // Pulls are measured from the sheet's resting top: a 20-point drag moves it by 20, and
    // releasing that short springs it back.
    EXPECT_EQ(sheet->view()->frame().minY(), top + 20) << "the sheet follows the pointer";
    stage.endDrag(CGPoint{100, 70});
    drain();
    EXPECT_EQ(sheet->view()->frame().minY(), top);
    EXPECT_EQ(root->presentedViewController(), sheet);

    // A sideways drag is no pull.
    ASSERT_TRUE(stage.press(CGPoint{100, 50}, 1));
    // Moving 60 across and 20 down counts as sideways, so the sheet stays put. The next press
    // starts a fresh gesture.
    stage.drag(CGPoint{160, 70});
    EXPECT_EQ(sheet->view()->frame().minY(), top);

    // A long one closes it.
    ASSERT_TRUE(stage.press(CGPoint{100, 50}, 1));
    // A 100-point pull and release closes the sheet. The short pull earlier added nothing to
    // heard.
    stage.drag(CGPoint{100, 150});
    stage.endDrag(CGPoint{100, 150});
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(closing->heard, (std::vector<std::string>{"will", "did"}));
}

// As a finger on the phone: the list follows a drag while it can, and only a drag down from its
// top pulls the sheet.
TEST_F(PresentedInputTest, ADragOverAScrolledListScrollsItAndPullsTheSheetOnlyFromItsTop)
{
    class ManyRows : public FewRows {
    public:
        std::int64_t tableViewNumberOfRowsInSection(uikit::UITableView&, std::int64_t) override { return 40; }
    };
    // Forty rows instead of two, and the list starts scrolled 100 points down.
    const auto many = std::make_shared<ManyRows>();
    list->setDataSource(many);
    list->reloadData();
    list->setContentOffset(CGPoint{0, 100});
    WindowStage stage(window, nullptr);
    const double top = sheet->view()->frame().minY();

    // Down by less than the list has scrolled: the list moves, the sheet stays, even released far down.
    ASSERT_TRUE(stage.press(CGPoint{100, 30}, 1));
    // From offset 100, a drag of 30 down gives 70 and 50 more gives 20. The 80 points stay under
    // the 100 the list had scrolled, so the sheet never moves.
    stage.drag(CGPoint{100, 60});
    stage.drag(CGPoint{100, 110});
    EXPECT_EQ(list->contentOffset().y, 20) << "the content follows the pointer";
    EXPECT_EQ(sheet->view()->frame().minY(), top);
    stage.endDrag(CGPoint{100, 110});
    drain();
    EXPECT_EQ(root->presentedViewController(), sheet) << "a drag that scrolled the list closed the sheet";

    // Up: the list scrolls on, never the sheet.
    ASSERT_TRUE(stage.press(CGPoint{100, 150}, 1));
    // Dragging 40 up from offset 20 scrolls the list to 60.
    stage.drag(CGPoint{100, 110});
    stage.endDrag(CGPoint{100, 110});
    EXPECT_EQ(list->contentOffset().y, 60);
    EXPECT_EQ(sheet->view()->frame().minY(), top);

    // Past the top in one motion (a loaded machine sends one for many): the list takes what it can
    // and the rest pulls the sheet; released short of closing, the sheet goes back.
    ASSERT_TRUE(stage.press(CGPoint{100, 20}, 1));
    // An 80-point drag down in one motion from offset 60: 60 of it brings the list to 0 and the
    // remaining 20 pulls the sheet.
    stage.drag(CGPoint{100, 100});
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(sheet->view()->frame().minY(), top + 20);
    stage.endDrag(CGPoint{100, 100});
    drain();
    EXPECT_EQ(sheet->view()->frame().minY(), top);
    EXPECT_EQ(root->presentedViewController(), sheet);

    // Down to the list's top, then on: the rest of the drag pulls the sheet, which then closes.
    ASSERT_TRUE(stage.press(CGPoint{100, 150}, 1));
    // Dragging 40 up from 0 leaves the list at 40 for the last gesture.
    stage.drag(CGPoint{100, 110});
    stage.endDrag(CGPoint{100, 110});
    ASSERT_EQ(list->contentOffset().y, 40);
    ASSERT_TRUE(stage.press(CGPoint{100, 20}, 1));
    // Dragging 40 down exactly reaches the list's top. The further 60 to y = 120 all pull the
    // sheet, and the drag to y = 180 takes the pull to 120 before the release closes it.
    stage.drag(CGPoint{100, 60});
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(sheet->view()->frame().minY(), top);
    stage.drag(CGPoint{100, 120});
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(sheet->view()->frame().minY(), top + 60) << "pulled from where the list reached its top";
    stage.drag(CGPoint{100, 180});
    stage.endDrag(CGPoint{100, 180});
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PresentedInputTest, APullThatStartsOnAButtonDoesNotPressIt)
{
    WindowStage stage(window, nullptr);
    auto button = std::make_shared<uikit::UIButton>(CGRect{20, 20, 160, 60});
    int taps = 0;
    button->addTarget(uikit::UIControlEvent::TouchUpInside, [&] { ++taps; });
    sheet->view()->addSubview(button);

    // The press lands on the button, but once the drag becomes a pull the button is neither
    // highlighted nor tapped, even though release comes before endDrag.
    ASSERT_TRUE(stage.press(CGPoint{100, 40}, 1));
    stage.drag(CGPoint{100, 60});
    stage.release(CGPoint{100, 60});
    stage.endDrag(CGPoint{100, 60});
    drain();
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(PresentedInputTest, AModalSheetIsNotPulledAway)
{
    WindowStage stage(window, nullptr);
    // With modal in presentation set, a 130-point pull leaves the sheet where it is, and the
    // delegate hears only "attempt".
    sheet->setModalInPresentation(true);
    const double top = sheet->view()->frame().minY();
    ASSERT_TRUE(stage.press(CGPoint{100, 50}, 1));
    stage.drag(CGPoint{100, 180});
    stage.endDrag(CGPoint{100, 180});
    drain();
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->view()->frame().minY(), top);
    EXPECT_EQ(closing->heard, (std::vector<std::string>{"attempt"}));
}

TEST_F(PresentedInputTest, AScrolledListInASheetDrawsNothingAboveTheSheet)
{
    auto tile = std::make_shared<uikit::UIView>(CGRect{0, 0, 200, 100});
    tile->setBackgroundColor(Color{1, 0, 0, 1});
    // The tile covers content y 0..100. At offset 60 only its lower 40 points stay inside the
    // list, and the part scrolled off must not spill above the sheet. The tolerance of 60 at y = 5
    // rejects even a dimmed red.
    list->addSubview(tile);
    list->setContentSize({200, 1000});
    list->setContentOffset({0, 60});

    Canvas canvas(200, 200);
    paint(canvas, 1);  // the sheet lies above the page
    EXPECT_TRUE(near(canvas.at(100, 12), 255, 0, 0)) << "the tile's lower part shows in the list";
    EXPECT_FALSE(near(canvas.at(100, 5), 255, 0, 0, 60)) << "the strip above the sheet stays the dimmed page";
}

TEST_F(PresentedInputTest, AfterANewRootOnlyItsScreensAreDrawn)
{
    auto next = std::make_shared<uikit::UIViewController>();
    next->view()->setBackgroundColor(Color{0, 0, 1, 1});
    sheet->view()->setBackgroundColor(Color{1, 0, 0, 1});
    // The sheet belongs to the old root's presentation. After the root is replaced, neither the
    // sheet nor its dimming nor the old page's web view may remain.
    window->setRootViewController(next);
    drain();

    Canvas canvas(200, 200);
    paint(canvas);
    EXPECT_TRUE(near(canvas.at(100, 150), 0, 0, 255)) << "no sheet, no dimming: the new root alone";
    EXPECT_TRUE(near(canvas.at(100, 3), 0, 0, 255));
    EXPECT_TRUE(painter.webViews(*window).empty()) << "the old home page is gone too";
}

}  // namespace
}  // namespace pravix::desktop::test
