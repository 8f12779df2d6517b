/*
 * Tests table and collection views: cells are made only for visible rows or items and reused as
 * the view scrolls, taps select a row and tell the delegate, reloads drop the selection, and
 * footers and flow-layout frames land where the arithmetic says. Rows and Grid serve as both data
 * source and delegate and dequeue cells registered under an identifier. CountingCell and Thumb
 * count their constructions in static counters that are zeroed before use, so the counts show
 * whether cells were reused instead of made anew.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UITableView.h"

namespace uikit_test {
namespace {

class CountingCell : public UITableViewCell {
public:
    // Static, so it counts across all instances; ListTest::SetUp zeroes it before each test.
    static inline int made = 0;
    int reuses = 0;
    // Stays -1 until the data source assigns a row.
    std::int64_t row = -1;
    CountingCell() { ++made; }
    void prepareForReuse() override { ++reuses; }
};

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::int64_t count = 100;
    std::vector<IndexPath> selected;
    std::int64_t tableViewNumberOfRowsInSection(UITableView&, std::int64_t) override { return count; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const IndexPath& path) override {
        // An unregistered identifier dequeues null, and the null cell is passed back to the table
        // as it is.
        auto cell = std::dynamic_pointer_cast<CountingCell>(table.dequeueReusableCell("row", path));
        if (cell) cell->row = path.row();
        return cell;
    }
    CGFloat tableViewHeightForRowAtIndexPath(UITableView&, const IndexPath& path) override {
        // Row 1 is given zero height so the tests cover a hidden row.
        return path.row() == 1 ? 0 : 44;  // a hidden row
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const IndexPath& path) override { selected.push_back(path); }
};

class ListTest : public UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        CountingCell::made = 0;
    }
};

TEST_F(ListTest, TableMakesCellsForVisibleRowsOnlyAndReusesThem) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<UITableView>(CGRect{0, 0, 320, 440});
    table->registerCellClass<CountingCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();

    // Row 1 has no height but still gets its cell; rows 0 and 2-10 fill 440 points.
    EXPECT_EQ(table->visibleCells().size(), 11u);
    EXPECT_EQ(CountingCell::made, 11);
    ASSERT_NE(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(2, 0)), CGRect(0, 44, 320, 44));
    // 100 rows, one of them of height 0: 99 x 44.
    EXPECT_EQ(table->contentSize().height, 99 * 44);

    // Scrolling down by 50 rows takes the old cells off screen; they serve the new rows, so made
    // stays 11 and row 51's cell has been prepared for reuse once.
    table->setContentOffset({0, 44 * 50});
    table->layoutIfNeeded();
    EXPECT_EQ(CountingCell::made, 11);  // the scrolled-out cells came back for the new rows
    auto cell = std::dynamic_pointer_cast<CountingCell>(table->cellForRowAtIndexPath(IndexPath::forRow(51, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->row, 51);
    EXPECT_EQ(cell->reuses, 1);
    // Row 0 is scrolled out of view, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);

    // A reload at the same offset reuses the cells as well.
    table->reloadData();
    EXPECT_EQ(CountingCell::made, 11);
    rows->count = 3;
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(table->visibleCells().empty());  // still scrolled far down
}

TEST_F(ListTest, TapSelectsARowAndTellsTheDelegate) {
    auto rows = std::make_shared<Rows>();
    rows->count = 5;
    auto table = std::make_shared<UITableView>(CGRect{0, 0, 320, 440});
    table->registerCellClass<CountingCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();  // the first layout loads the data

    // A touch on the cell's content travels up to the table.
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(3, 0));
    ASSERT_NE(cell, nullptr);
    // y = 44 * 2 + 5 = 93 lies in row 3, which spans 88 to 132 because row 1 has no height.
    cell->contentView()->touchesEnded({UITouch{{10, 44 * 2 + 5}, cell->contentView(), 1}}, {});
    table->userSelectRowAtIndexPath(IndexPath::forRow(9, 0));  // out of range: ignored
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{IndexPath::forRow(3, 0)}));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(3, 0));
    EXPECT_TRUE(cell->isSelected());

    table->selectRowAtIndexPath(IndexPath::forRow(0, 0), false);  // in code: the delegate is not told
    EXPECT_EQ(rows->selected.size(), 1u);

    // A reload drops the selection: the rows may be others now.
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    for (const auto& shown : table->visibleCells()) EXPECT_FALSE(shown->isSelected());
}

TEST_F(ListTest, UnregisteredIdentifierGivesNoCell) {
    auto table = std::make_shared<UITableView>(CGRect{0, 0, 320, 100});
    // An unregistered identifier yields null and a console message instead of a failure.
    EXPECT_EQ(table->dequeueReusableCell("settingCell", {}), nullptr);
    EXPECT_TRUE(consoleHas("unable to dequeue a cell with identifier settingCell"));
    auto grid = std::make_shared<UICollectionView>(CGRect{0, 0, 375, 400}, nullptr);
    EXPECT_EQ(grid->dequeueReusableCell("FavouriteCell", {}), nullptr);
    EXPECT_TRUE(consoleHas("could not dequeue a view of kind: UICollectionElementKindCell with identifier FavouriteCell "
                           "- must register a nib or a class for the identifier"));
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->reloadData();  // the data source answers null cells: nothing is shown, nothing breaks
    EXPECT_TRUE(table->visibleCells().empty());
}

class Footers : public Rows {
public:
    // Two sections: section 0 has two rows and a footer of height 0, section 1 has no rows and an
    // 80-point footer.
    std::int64_t numberOfSectionsInTableView(UITableView&) override { return 2; }
    std::int64_t tableViewNumberOfRowsInSection(UITableView&, std::int64_t section) override { return section == 0 ? 2 : 0; }
    CGFloat tableViewHeightForFooterInSection(UITableView&, std::int64_t section) override { return section == 0 ? 0 : 80; }
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView&, std::int64_t) override {
        return std::make_shared<UIView>();
    }
};

TEST_F(ListTest, SectionFootersArePlacedAfterTheirRows) {
    auto source = std::make_shared<Footers>();
    auto table = std::make_shared<UITableView>(CGRect{0, 0, 320, 500});
    table->registerCellClass<CountingCell>("row");
    table->setDataSource(source);
    table->setDelegate(source);
    table->reloadData();
    EXPECT_EQ(table->footerViewForSection(0), nullptr);  // no height
    ASSERT_NE(table->footerViewForSection(1), nullptr);
    // Section 0's rows end at 44, row 0 taking 0 to 44 and row 1 having height 0 from Rows, so
    // section 1's footer starts at 44.
    EXPECT_EQ(table->footerViewForSection(1)->frame(), CGRect(0, 44, 320, 80));
}

// Collection -----------------------------------------------------------------------------------

TEST(FlowLayoutTest, SquaresOfTheFavouritesGrid) {
    // columns 3 on a phone, 4 on a pad; side = floor((W - ((columns - 1) * 10 + 20)) / columns).
    struct Case {
        double width;
        int columns;
        double side;
        double secondX;
    };
    // For 375: floor((375 - 40) / 3) = 111; the leftover 375 - 20 - 3 * 111 = 22 splits into
    // 11-point gaps, so the second item starts at 10 + 111 + 11 = 132. For 428 the gap is 21 / 2 =
    // 10.5, giving 149.5.
    for (const Case& c : {Case{375, 3, 111, 132}, Case{390, 3, 116, 137}, Case{428, 3, 129, 149.5},
                          Case{768, 4, 179, 199.66666666666666}, Case{1024, 4, 243, 263.66666666666669}}) {
        UICollectionViewFlowLayout layout;
        layout.setItemSize({c.side, c.side});
        layout.setSectionInset({10, 10, 10, 10});
        layout.prepare(c.width, {7});
        const CGRect first = layout.frameForItem({0, 0});
        const CGRect second = layout.frameForItem({0, 1});
        const CGRect nextRow = layout.frameForItem({0, c.columns});
        EXPECT_EQ(first, CGRect(10, 10, c.side, c.side)) << c.width;
        EXPECT_NEAR(second.origin.x, c.secondX, 1e-9) << c.width;
        // The expected line spacing is 10, so the next row starts at 10 + side + 10.
        EXPECT_EQ(nextRow.origin, (CGPoint{10, 10 + c.side + 10})) << c.width;
        // The last item of a full row ends at the right inset.
        EXPECT_NEAR(layout.frameForItem({0, c.columns - 1}).maxX(), c.width - 10, 1e-9) << c.width;
    }
}

TEST(FlowLayoutTest, PartialRowsKeepTheSpacingAndSectionsStack) {
    UICollectionViewFlowLayout layout;
    layout.setItemSize({100, 50});
    layout.setMinimumInteritemSpacing(10);
    layout.setMinimumLineSpacing(5);
    layout.prepare(330, {4, 1});  // 3 fit in 330: spacing (330 - 300) / 2 = 15
    EXPECT_EQ(layout.frameForItem({0, 1}).origin.x, 115);
    // Item 3 wraps to the second row at 50 + 5 = 55, with x 0 since no section inset is set.
    EXPECT_EQ(layout.frameForItem({0, 3}), CGRect(0, 55, 100, 50));
    // Section 1 starts right below section 0's last row: 55 + 50 = 105.
    EXPECT_EQ(layout.frameForItem({1, 0}), CGRect(0, 105, 100, 50));  // a lone item at the left
    // Height is 105 + 50 = 155; width is the width given to prepare.
    EXPECT_EQ(layout.contentSize(), (CGSize{330, 155}));
    // A section past the prepared ones gives an empty rect.
    EXPECT_EQ(layout.frameForItem({2, 0}), CGRect());
}

class Thumb : public UICollectionViewCell {
public:
    static inline int made = 0;
    Thumb() { ++made; }
};

class Grid : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    std::int64_t count = 30;
    std::vector<IndexPath> picked;
    std::int64_t collectionViewNumberOfItemsInSection(UICollectionView&, std::int64_t) override { return count; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& view,
                                                                               const IndexPath& path) override {
        return view.dequeueReusableCell("FavouriteCell", path);
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const IndexPath& path) override {
        picked.push_back(path);
    }
};

TEST_F(ListTest, CollectionPlacesCellsByItsLayoutReusesThemAndReportsSelection) {
    Thumb::made = 0;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({111, 111});
    layout->setSectionInset({10, 10, 10, 10});
    auto grid = std::make_shared<Grid>();
    auto view = std::make_shared<UICollectionView>(CGRect{0, 0, 375, 400}, layout);
    view->registerCellClass<Thumb>("FavouriteCell");
    view->setDataSource(grid);
    view->setDelegate(grid);
    view->reloadData();

    // Rows at 10, 131, 252, 373: four rows of three are visible in 400 points.
    EXPECT_EQ(view->visibleCells().size(), 12u);
    ASSERT_NE(view->cellForItemAtIndexPath({0, 4}), nullptr);
    // Item 4 is the second item of the second row: x 132, y 10 + 111 + 10 = 131.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 4})->frame(), CGRect(132, 131, 111, 111));
    // 30 items in rows of three make 10 rows: two insets of 10, ten sides of 111 and nine gaps of
    // 10.
    EXPECT_EQ(view->contentSize().height, 10 + 10 * 111 + 9 * 10 + 10);

    // 121 is one row plus its gap, so this scrolls four rows down.
    view->setContentOffset({0, 121 * 4});
    view->layoutIfNeeded();
    // Reuse keeps the number of cells ever made at most 15, three more than the 12 first visible.
    EXPECT_LE(Thumb::made, 15);
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);

    // y = 484 + 140 = 624 falls in the row starting at 10 + 5 * 121 = 615 and x 140 in the second
    // column, so the item is 5 * 3 + 1 = 16.
    view->touchesEnded({UITouch{{140, 121 * 4 + 140}, view, 1}}, {});
    EXPECT_EQ(grid->picked, (std::vector<IndexPath>{{0, 16}}));
    EXPECT_EQ(view->indexPathForSelectedItem(), IndexPath::forItem(16, 0));

    grid->count = 0;
    // With no items left, a reload takes away every visible cell.
    view->reloadData();
    EXPECT_TRUE(view->visibleCells().empty());
    EXPECT_EQ(view->numberOfItemsInSection(0), 0);
}

}  // namespace
}  // namespace uikit_test
