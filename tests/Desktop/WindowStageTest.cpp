/*
 * Exercises WindowStage between GTK and the fixture's model window. Press, drag, release and
 * scroll carry pointer input into buttons, table rows, grid items, alerts and tabs. A rendered
 * frame leaves the painter's hot spots, which locate drawn alert actions and tab items. Hot spots
 * are read only after frame() has run, and each click drains the main queue so the actions it
 * queued have run before the checks. Other tests count the frames sync() asks for, see a new
 * widget size reach the model once the queue drains, and follow a FadeAnimator along the queue's
 * clock.
 */
#include "ModelTestSupport.h"

#include "Desktop/FadeAnimator.h"
#include "Desktop/WindowStage.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/WebKit/WKWebView.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace pravix::desktop::test {
namespace {

using uikit::CGPoint;
using uikit::CGRect;
using uikit::Color;

// Helpers over ModelWindowTest, whose window measures 200 by 200 points until a new size is
// applied, as the resize test checks.
class WindowStageTest : public ModelWindowTest {
protected:
    // One frame as GTK would ask for it; the hot spots of the drawn controls come from it.
    void frame(WindowStage& stage)
    {
        // The snapshot is only a vehicle: drawing into it makes the stage's painter record where
        // it drew controls, and the resulting node is released unread.
        GtkSnapshot* snapshot = gtk_snapshot_new();
        stage.snapshot(snapshot);
        if (GskRenderNode* node = gtk_snapshot_free_to_node(snapshot)) {
            gsk_render_node_unref(node);
        }
    }

    // Two tabs, "Home" and "Saved", as the window's root.
    std::shared_ptr<uikit::UITabBarController> showTwoTabs()
    {
        auto first = std::make_shared<uikit::UIViewController>();
        first->tabBarItem().title = "Home";
        auto second = std::make_shared<uikit::UIViewController>();
        second->tabBarItem().title = "Saved";
        auto tabs = std::make_shared<uikit::UITabBarController>();
        tabs->setViewControllers({first, second}, false);
        window->setRootViewController(tabs);
        drain();
        return tabs;
    }

    void click(WindowStage& stage, CGPoint point)
    {
        // The model must take the press for the click to mean anything; as an ASSERT inside a
        // helper, a failure ends only this helper and the caller goes on.
        ASSERT_TRUE(stage.press(point, 1));
        stage.release(point);
        // Actions and delegate calls triggered by the release may be queued, so they run here
        // before the caller checks.
        drain();
    }
};

// Thirty rows of the registered "row" cell; each selection is appended, so both the chosen rows
// and their count can be checked.
class Rows : public uikit::UITableViewDataSource, public uikit::UITableViewDelegate {
public:
    std::vector<std::int64_t> selected;
    std::int64_t tableViewNumberOfRowsInSection(uikit::UITableView&, std::int64_t) override { return 30; }
    std::shared_ptr<uikit::UITableViewCell> tableViewCellForRowAtIndexPath(uikit::UITableView& table,
        const uikit::IndexPath& path) override
    {
        return table.dequeueReusableCell("row", path);
    }
    void tableViewDidSelectRowAtIndexPath(uikit::UITableView&, const uikit::IndexPath& path) override
    {
        selected.push_back(path.row());
    }
};

TEST_F(WindowStageTest, AButtonActsOnReleaseInsideOnlyAndAPageKeepsItsOwnClicks)
{
    WindowStage stage(window, nullptr);
    // The button covers x 20 to 120 and y 20 to 60, so (60, 40) is inside it and (180, 10) is
    // outside.
    auto button = std::make_shared<uikit::UIButton>(CGRect{20, 20, 100, 40});
    button->setTitle("Go");
    root->view()->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(uikit::UIControlEvent::TouchUpInside, [&] { events.push_back("inside"); });
    button->addTarget(uikit::UIControlEvent::TouchUpOutside, [&] { events.push_back("outside"); });
    auto page = std::make_shared<platform::webkit::WKWebView>(CGRect{0, 100, 200, 100}, nullptr);
    root->view()->addSubview(page);

    click(stage, CGPoint{60, 40});
    EXPECT_EQ(events, (std::vector<std::string>{"inside"}));

    // Pressing highlights the button; releasing outside its frame fires TouchUpOutside instead of
    // TouchUpInside and clears the highlight.
    ASSERT_TRUE(stage.press(CGPoint{60, 40}, 1));
    EXPECT_TRUE(button->isHighlighted());
    stage.release(CGPoint{180, 10});
    EXPECT_EQ(events, (std::vector<std::string>{"inside", "outside"}));
    EXPECT_FALSE(button->isHighlighted());

    // The web view spans y 100 to 200; a press there returns false so GTK hands it to the page's
    // own widget.
    EXPECT_FALSE(stage.press(CGPoint{100, 150}, 1)) << "the page's widget takes this click";
}

TEST_F(WindowStageTest, AClickOnARowSelectsItAndTheWheelScrollsTheListWithinItsContent)
{
    WindowStage stage(window, nullptr);
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<uikit::UITableView>(CGRect{0, 0, 200, 200});
    table->registerCellClass<uikit::UITableViewCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    root->view()->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();

    // With rows 44 points tall, y 98 falls in row 2, which spans 88 to 132.
    click(stage, CGPoint{100, 44 * 2 + 10});
    EXPECT_EQ(rows->selected, (std::vector<std::int64_t>{2}));

    // One wheel step moves the list by 40 points here; at offset 40, y 10 on screen is content y
    // 50, inside row 1 (44 to 88).
    EXPECT_TRUE(stage.scroll(CGPoint{100, 100}, 0, 1));
    EXPECT_EQ(table->contentOffset().y, 40);
    table->layoutIfNeeded();
    click(stage, CGPoint{100, 10});
    EXPECT_EQ(rows->selected.back(), 1) << "the row under the pointer after scrolling";

    // A drag over the list is no tap on a row, wherever it ends.
    ASSERT_TRUE(stage.press(CGPoint{100, 30}, 1));
    // The pointer moves 90 points between press and release, which the list takes as a drag rather
    // than a tap.
    stage.drag(CGPoint{100, 120});
    stage.release(CGPoint{100, 120});
    drain();
    EXPECT_EQ(rows->selected.size(), 2u) << "no row chosen by a drag";

    // A huge step is clamped at the content's end: 30 rows of 44 make 1320 points, and less the
    // 200-point view that gives 1120.
    EXPECT_TRUE(stage.scroll(CGPoint{100, 100}, 0, 1000));
    EXPECT_EQ(table->contentOffset().y, 30 * 44 - 200) << "no further than the last row";
    EXPECT_TRUE(stage.scroll(CGPoint{100, 100}, 0, 1)) << "at the end the wheel is still the list's";
    EXPECT_EQ(table->contentOffset().y, 30 * 44 - 200) << "at the end nothing moves";
}

// Nine cells of the registered "cell" class; selected items are appended in order.
class Grid : public uikit::UICollectionViewDataSource, public uikit::UICollectionViewDelegate {
public:
    std::vector<std::int64_t> selected;
    std::int64_t collectionViewNumberOfItemsInSection(uikit::UICollectionView&, std::int64_t) override { return 9; }
    std::shared_ptr<uikit::UICollectionViewCell> collectionViewCellForItemAtIndexPath(uikit::UICollectionView& grid,
        const uikit::IndexPath& path) override
    {
        return grid.dequeueReusableCell("cell", path);
    }
    void collectionViewDidSelectItemAtIndexPath(uikit::UICollectionView&, const uikit::IndexPath& path) override
    {
        selected.push_back(path.item);
    }
};

TEST_F(WindowStageTest, AClickOnAGridItemSelectsThatItem)
{
    WindowStage stage(window, nullptr);
    auto layout = std::make_shared<uikit::UICollectionViewFlowLayout>();
    layout->setItemSize({60, 60});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    auto grid = std::make_shared<uikit::UICollectionView>(CGRect{0, 0, 200, 200}, layout);
    grid->registerCellClass<uikit::UICollectionViewCell>("cell");
    auto items = std::make_shared<Grid>();
    grid->setDataSource(items);
    grid->setDelegate(items);
    root->view()->addSubview(grid);
    grid->reloadData();
    grid->layoutIfNeeded();

    // The item's frame comes from the layout itself, so the click hits the fifth item however the
    // flow layout arranges 60-point items with 10-point gaps in 200 points.
    const CGRect fifth = layout->frameForItem(uikit::IndexPath::forItem(4, 0));
    click(stage, CGPoint{fifth.midX(), fifth.midY()});
    EXPECT_EQ(items->selected, (std::vector<std::int64_t>{4}));
}

TEST_F(WindowStageTest, AnAlertIsDrawnWithItsActionsAndAClickChoosesOne)
{
    WindowStage stage(window, nullptr);
    std::vector<std::string> chosen;
    auto alert = uikit::UIAlertController::create("Saved", "The picture is in your folder.");
    alert->addAction({"Cancel", uikit::UIAlertActionStyle::Cancel, [&](const auto&) { chosen.push_back("Cancel"); }});
    alert->addAction({"Open", uikit::UIAlertActionStyle::Default, [&](const auto&) { chosen.push_back("Open"); }});
    root->presentViewController(alert, true);
    drain();
    // Drawing a frame is what records the two action buttons as hot spots, in the order the
    // actions were added.
    frame(stage);

    ASSERT_EQ(stage.painter().hotSpots().size(), 2u);
    const CGRect cancel = stage.painter().hotSpots()[0].rect;
    const CGRect open = stage.painter().hotSpots()[1].rect;
    EXPECT_EQ(open.minY(), cancel.minY()) << "two actions sit side by side";
    EXPECT_EQ(open.minX(), cancel.maxX());
    EXPECT_GE(cancel.minX(), 0) << "the alert fits a narrow window";

    // A click beside the buttons does nothing; the alert stays.
    click(stage, CGPoint{5, 5});
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(root->presentedViewController(), alert);

    click(stage, CGPoint{open.midX(), open.midY()});
    EXPECT_EQ(chosen, (std::vector<std::string>{"Open"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(WindowStageTest, TheTabBarIsDrawnAndAClickOnATabSelectsIt)
{
    const auto tabs = showTwoTabs();
    WindowStage stage(window, nullptr);
    frame(stage);

    ASSERT_EQ(stage.painter().hotSpots().size(), 2u);
    const CGRect saved = stage.painter().hotSpots()[1].rect;
    EXPECT_EQ(saved.maxY(), 200);
    click(stage, CGPoint{saved.midX(), saved.midY()});
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

// Screens made while the app's language is written right to left: the bars and alerts the host
// draws start at the right edge, and clicks find what is drawn there.
TEST_F(WindowStageTest, RightToLeftScreensMirrorTheirTabsBarButtonsAndAlertActions)
{
    // Puts the appearance setting back when the test ends, even if an ASSERT returns early, since
    // it is global state that later tests would otherwise inherit.
    struct Restore {
        ~Restore() { uikit::UIView::setAppearanceSemanticContentAttribute(uikit::UISemanticContentAttribute::Unspecified); }
    } restore;
    uikit::UIView::setAppearanceSemanticContentAttribute(uikit::UISemanticContentAttribute::ForceRightToLeft);
    const auto tabs = showTwoTabs();
    WindowStage stage(window, nullptr);
    frame(stage);

    ASSERT_EQ(stage.painter().hotSpots().size(), 2u);
    const CGRect home = stage.painter().hotSpots()[0].rect;
    // In the 200-point window each of the two tabs is 100 wide; mirrored, Home starts at 100 and
    // Saved at 0.
    const CGRect saved = stage.painter().hotSpots()[1].rect;
    EXPECT_EQ(home.minX(), 100) << "the first tab at the right";
    EXPECT_EQ(saved.minX(), 0);
    click(stage, CGPoint{saved.midX(), saved.midY()});
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    std::vector<std::string> chosen;
    auto alert = uikit::UIAlertController::create("Saved", "The picture is in your folder.");
    alert->addAction({"Cancel", uikit::UIAlertActionStyle::Cancel, [&](const auto&) { chosen.push_back("Cancel"); }});
    alert->addAction({"Open", uikit::UIAlertActionStyle::Default, [&](const auto&) { chosen.push_back("Open"); }});
    tabs->presentViewController(alert, false);
    drain();
    frame(stage);
    const auto& spots = stage.painter().hotSpots();
    ASSERT_GE(spots.size(), 2u);
    // The hot spots now hold the tabs as well as the actions, so the alert's two come last, Cancel
    // then Open.
    const CGRect cancel = spots[spots.size() - 2].rect;
    const CGRect open = spots[spots.size() - 1].rect;
    EXPECT_EQ(open.minY(), cancel.minY());
    EXPECT_EQ(open.maxX(), cancel.minX()) << "the first action at the right, the second to its left";
    click(stage, CGPoint{open.midX(), open.midY()});
    EXPECT_EQ(chosen, (std::vector<std::string>{"Open"}));
}

TEST_F(WindowStageTest, ANewFrameIsAskedForWhenTheModelChangedAndNeverWhileItIsIdle)
{
    WindowStage stage(window, nullptr);
    auto box = addView(CGRect{10, 10, 50, 50}, Color{1, 0, 0, 1});
    auto page = std::make_shared<platform::webkit::WKWebView>(CGRect{0, 100, 200, 100}, nullptr);
    root->view()->addSubview(page);
    // A first sync, frame, drain and sync settle the new box and page, so the baseline counts only
    // what follows.
    stage.sync();
    frame(stage);
    drain();
    stage.sync();
    const auto drawn = stage.framesAsked();

    for (int turn = 0; turn < 5; ++turn) {  // the host's periodic pass over an idle window
        stage.sync();
        frame(stage);
        drain();
    }
    EXPECT_EQ(stage.framesAsked(), drawn) << "an idle window is not drawn again";

    // One change asks for one frame; the next sync, with nothing new, asks for none.
    box->setBackgroundColor(Color{0, 0, 1, 1});
    stage.sync();
    EXPECT_EQ(stage.framesAsked(), drawn + 1) << "a changed view is drawn";
    stage.sync();
    EXPECT_EQ(stage.framesAsked(), drawn + 1);

    box->removeFromSuperview();
    stage.sync();
    EXPECT_EQ(stage.framesAsked(), drawn + 2) << "a removed view is drawn away";

    page->setFrame(CGRect{0, 80, 200, 120});
    stage.sync();
    EXPECT_EQ(stage.framesAsked(), drawn + 3) << "a moved page is placed and drawn";
}

TEST_F(WindowStageTest, ANewWidgetSizeBecomesTheModelWindowAndScreenSize)
{
    WindowStage stage(window, nullptr);
    // allocate is called during GTK's layout, so the model is resized from the queue rather than
    // at once.
    stage.allocate(300, 250);
    EXPECT_EQ(window->bounds().size, (uikit::CGSize{200, 200})) << "not during GTK's layout";
    drain();
    EXPECT_EQ(window->bounds().size, (uikit::CGSize{300, 250}));
    EXPECT_EQ(root->view()->bounds().size, (uikit::CGSize{300, 250}));
    EXPECT_EQ(platform::foundation::Device::current().mainScreen().width, 300);
    EXPECT_EQ(platform::foundation::Device::current().mainScreen().height, 250);
}

TEST_F(WindowStageTest, AnAlphaAnimationFadesOnTheQueueClock)
{
    // The animator finds the views it fades through this list of windows, here the fixture's only
    // one.
    FadeAnimator fades([this] { return std::vector<std::shared_ptr<uikit::UIWindow>>{window}; });
    auto toast = addView(CGRect{50, 50, 100, 100}, Color{0, 0, 0, 1});
    // A one-second fade to alpha 0; after a quarter second on the virtual clock the displayed
    // alpha is 1 - 0.25 = 0.75.
    uikit::UIView::animate(1.0, [&] { toast->setAlpha(0); });
    drain();
    ASSERT_TRUE(fades.displayedAlpha(*toast));
    EXPECT_DOUBLE_EQ(*fades.displayedAlpha(*toast), 1.0);
    platform::dispatch::MainQueue::shared().advance(0.25);
    EXPECT_DOUBLE_EQ(*fades.displayedAlpha(*toast), 0.75);

    // A painter that asks the animator for each view's displayed alpha; 0.75 of black over white
    // leaves about 255 × 0.25 ≈ 64 per channel, within 6.
    ModelPainter fading(&fades);
    Canvas canvas(200, 200);
    fading.beginFrame(0);
    fading.paintSlice(canvas.cr(), *window, 0);
    EXPECT_TRUE(near(canvas.at(100, 100), 64, 64, 64, 6)) << "three quarters of black over white";

    // Past the fade's end, update() finishes it: no displayed alpha is left and nothing animates.
    platform::dispatch::MainQueue::shared().advance(1.0);
    fades.update();
    EXPECT_FALSE(fades.displayedAlpha(*toast));
    EXPECT_FALSE(fades.isAnimating());
}

}  // namespace
}  // namespace pravix::desktop::test
