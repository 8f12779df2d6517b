/*
 * Checks the favourites grid: how its cell size depends on the screen, how it follows the shared
 * FavouritesManager through notifications while it lives, its "No Favourites" notice, image
 * loading in cells, and what picking an item or the close button does. The fixture resets the
 * shared platform state and writes a resources folder with the favourites page and a small
 * storyboard that registers ArticleViewController. It also serves the red PNG from a local test
 * server and records every UIView animation. presentGrid presents the grid the way the "fav-list"
 * command does, so that presentation checks have a root to compare against.
 */
#include "Pravix/Features/FavouritesViewController.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ImageLoader/ImageCache.h"
#include "Platform/ImageLoader/ImageLoader.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Features/FavouriteCell.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "tests/support/TempDir.h"
#include "tests/support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using ::testing::ElementsAre;

// A 2x2 red PNG.
const std::vector<std::uint8_t> redPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Every test starts from a reset virtual main queue, volatile defaults and the default device,
// because the grid and the store are shared singletons.
class FavouritesGridTest : public ::testing::Test {
protected:
    // The shared store's list, the image cache and the global selected URL all outlive a test, so
    // they are cleared here. Clearing the cache makes every cell fetch its image from the server.
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        foundation::UserDefaults::configureVolatile();
        foundation::Device::current().reset();
        uikit::UIApplication::shared().reset();
        platform::imageloader::ImageCache::shared().clearMemory();
        FavouritesManager::shared().favourites.clear();
        selectedFavouriteImageUrl.clear();

        writeFile("Pages/anime-pixmo-favpage.html", "<html></html>");
        // The storyboard is a folder of JSON files whose only controller is ArticleViewController,
        // matching the name registered below.
        writeFile("Main.storyboard/Main.json", R"({"initialViewController": "ArticleViewController"})");
        writeFile("Main.storyboard/ArticleViewController.json", R"({"class": "ArticleViewController"})");
        foundation::Bundle::configureMain("com.dovrel.tessaly", resources_.path());
        uikit::ClassRegistry::shared()->addController<ArticleViewController>("ArticleViewController");

        // Only /red.png is routed, so only that path serves image bytes.
        server_.route("/red.png", platform::net::TestResponse::bytes(200, redPNG, "image/png"));
        // Each animation started through UIView is recorded, so a test can check the fade's
        // duration.
        uikit::UIView::setAnimationObserver([this](const uikit::UIViewAnimation& animation) {
            animations_.push_back(animation);
        });
    }

    // The observer captures this, so it is removed before the fixture's members, animations_ among
    // them, are destroyed.
    void TearDown() override {
        uikit::UIView::setAnimationObserver(nullptr);
        FavouritesManager::shared().favourites.clear();
        window_.reset();
        uikit::UIApplication::shared().reset();
        foundation::Bundle::configureMain(std::nullopt, {});
        MainQueue::shared().reset(ClockMode::Virtual);
    }

    // Relative paths may contain folders, which are created first.
    void writeFile(const std::string& relative, const std::string& contents) {
        auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << contents;
    }

    // The grid as the "fav-list" command shows it: in a navigation controller, presented as a
    // page sheet from the window's root.
    std::shared_ptr<FavouritesViewController> presentGrid() {
        // The drain runs the queued presentation. loadViewIfNeeded makes sure collectionView and
        // noFavouritesLabel exist before a test reads them.
        auto grid = std::make_shared<FavouritesViewController>();
        auto navigation = std::make_shared<uikit::UINavigationController>(grid);
        navigation->setModalPresentationStyle(uikit::UIModalPresentationStyle::PageSheet);
        root_ = std::make_shared<uikit::UIViewController>();
        window_ = std::make_shared<uikit::UIWindow>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        root_->presentViewController(navigation, true);
        MainQueue::shared().drain();
        grid->loadViewIfNeeded();
        return grid;
    }

    // Item in section 0. The result is empty if there is no cell there or if the cell is not a
    // FavouriteCell.
    std::shared_ptr<FavouriteCell> cellAt(FavouritesViewController& grid, std::int64_t item) {
        return std::dynamic_pointer_cast<FavouriteCell>(
            grid.collectionView->cellForItemAtIndexPath(uikit::IndexPath::forItem(item, 0)));
    }

    pravix::test::TempDir resources_;
    platform::net::TestServer server_;
    foundation::ConsoleCapture console_;
    std::shared_ptr<uikit::UIWindow> window_;
    std::shared_ptr<uikit::UIViewController> root_;
    std::vector<uikit::UIViewAnimation> animations_;
};

// The screen width for an idiom and the side of the square cell expected for it.
struct LayoutCase {
    foundation::UserInterfaceIdiom idiom;
    double screenWidth;
    double side;
};

class FavouritesGridLayoutTest : public FavouritesGridTest, public ::testing::WithParamInterface<LayoutCase> {};

// The sides fit three columns on a phone and four on a pad, with 10-point insets and gaps, rounded
// down. For example, (390 - 20 - 20) / 3 = 116.67 gives 116, and (768 - 20 - 30) / 4 = 179.5 gives
// 179.
TEST_P(FavouritesGridLayoutTest, SquaresComeFromTheScreenWidth) {
    foundation::Device::current().setUserInterfaceIdiom(GetParam().idiom);
    foundation::Device::current().setMainScreen({GetParam().screenWidth, 900, 2});
    auto grid = presentGrid();
    auto layout = grid->collectionView->collectionViewLayout();
    EXPECT_EQ(layout->itemSize(), (uikit::CGSize{GetParam().side, GetParam().side}));
    EXPECT_EQ(layout->minimumInteritemSpacing(), 10);
    EXPECT_EQ(layout->minimumLineSpacing(), 10);
    EXPECT_EQ(layout->sectionInset(), (uikit::UIEdgeInsets{10, 10, 10, 10}));
}

INSTANTIATE_TEST_SUITE_P(Screens, FavouritesGridLayoutTest,
                         ::testing::Values(LayoutCase{foundation::UserInterfaceIdiom::Phone, 375, 111},
                                           LayoutCase{foundation::UserInterfaceIdiom::Phone, 390, 116},
                                           LayoutCase{foundation::UserInterfaceIdiom::Phone, 428, 129},
                                           LayoutCase{foundation::UserInterfaceIdiom::Pad, 768, 179},
                                           LayoutCase{foundation::UserInterfaceIdiom::Pad, 1024, 243}),
                         pravix::test::namedBy([](const LayoutCase& c) {
                             // Names such as Phone390 or Pad1024.
                             const bool phone = c.idiom == foundation::UserInterfaceIdiom::Phone;
                             return (phone ? "Phone" : "Pad") + std::to_string(static_cast<int>(c.screenWidth));
                         }));

// With nothing stored, only the notice shows. Each add or remove on the shared store updates the
// grid at once, and the grid holds the same entry objects as the store.
TEST_F(FavouritesGridTest, FollowsTheStoreWhileItLives) {
    auto grid = presentGrid();
    EXPECT_TRUE(grid->collectionView->isHidden());
    EXPECT_FALSE(grid->noFavouritesLabel->isHidden());
    EXPECT_EQ(grid->noFavouritesLabel->text(), "No Favourites");
    EXPECT_EQ(grid->noFavouritesLabel->textAlignment(), uikit::NSTextAlignment::Center);

    FavouritesManager::shared().addFavourite(server_.url("/a/one.png"));
    EXPECT_FALSE(grid->collectionView->isHidden());
    EXPECT_TRUE(grid->noFavouritesLabel->isHidden());
    EXPECT_EQ(grid->collectionView->numberOfItemsInSection(0), 1);

    FavouritesManager::shared().addFavourite(server_.url("/b/two.png"));
    EXPECT_EQ(grid->favourites.size(), 2u);
    EXPECT_EQ(grid->favourites[1], FavouritesManager::shared().favourites[1]);  // the same entries

    FavouritesManager::shared().removeFavourite(server_.url("/a/one.png"));
    FavouritesManager::shared().removeFavourite(server_.url("/b/two.png"));
    EXPECT_TRUE(grid->collectionView->isHidden());
    EXPECT_FALSE(grid->noFavouritesLabel->isHidden());

    EXPECT_THAT(console_.lines(), ::testing::Contains("favourites [] false"));
    EXPECT_THAT(console_.lines(),
                ::testing::Contains("favourites [Pravix.FavouritesEntity, Pravix.FavouritesEntity] true"));
}

// Loading the view adds exactly one observer, and releasing the grid removes it. The add that
// follows must then run without reaching the freed grid.
TEST_F(FavouritesGridTest, ReleasedGridStopsObserving) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    const std::size_t before = center.observerCount();
    {
        auto grid = std::make_shared<FavouritesViewController>();
        grid->loadViewIfNeeded();
        EXPECT_EQ(center.observerCount(), before + 1);
    }
    EXPECT_EQ(center.observerCount(), before);
    FavouritesManager::shared().addFavourite("https://img.example/x.png");  // no one left to call
}

// The notice spans the width minus 20 points on each side, is centred vertically and is the
// topmost subview, so it shows above the collection view.
TEST_F(FavouritesGridTest, NoticeIsCentredTwentyPointsInFromTheSides) {
    auto grid = presentGrid();
    auto view = grid->view();
    view->layoutIfNeeded();
    const auto frame = grid->noFavouritesLabel->frame();
    EXPECT_EQ(frame.origin.x, 20);
    EXPECT_EQ(frame.size.width, view->bounds().size.width - 40);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height / 2, view->bounds().size.height / 2);
    EXPECT_EQ(view->subviews().back(), grid->noFavouritesLabel);
}

// The image view fills the item and crops the image to fit. Once the image arrives from the
// server, exactly one animation of 1.0 is recorded.
TEST_F(FavouritesGridTest, CellsLoadTheirImageWithAOneSecondFade) {
    FavouritesManager::shared().addFavourite(server_.url("/red.png"));
    auto grid = presentGrid();
    auto cell = cellAt(*grid, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView->frame().size, grid->collectionView->collectionViewLayout()->itemSize());
    EXPECT_EQ(cell->imageView->contentMode(), uikit::UIViewContentMode::ScaleAspectFill);
    EXPECT_TRUE(cell->imageView->clipsToBounds());
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return cell->imageView->image().has_value(); }, 10));
    ASSERT_EQ(animations_.size(), 1u);
    EXPECT_EQ(animations_[0].duration, 1.0);
}

// configure drops the old image at once. With text that is not a URL nothing is fetched, so the
// loader has nothing pending.
TEST_F(FavouritesGridTest, AReusedCellIsClearedBeforeItsNewImage) {
    auto cell = FavouriteCell::create({{0, 0}, {100, 100}});
    cell->imageView->setImage(uikit::UIImage::fromData(redPNG));
    cell->configure(server_.url("/slow.png"));
    EXPECT_FALSE(cell->imageView->image());

    cell->imageView->setImage(uikit::UIImage::fromData(redPNG));
    cell->configure("not a url");
    EXPECT_FALSE(cell->imageView->image());
    EXPECT_EQ(platform::imageloader::ImageLoader::shared().pendingCount(), 0u);
}

// Picking an item stores its image URL in the global selectedFavouriteImageUrl. The favourites
// page, with the percent-encoded common query, is then presented animated from the navigation
// controller, and the sheet stays presented on the root.
TEST_F(FavouritesGridTest, PickingOpensTheFavouritesPageOverTheGrid) {
    FavouritesManager::shared().addFavourite("https://img.example/one.png");
    FavouritesManager::shared().addFavourite("https://img.example/two.png");
    auto grid = presentGrid();
    auto navigation = grid->navigationController();

    grid->collectionView->userSelectItemAtIndexPath(uikit::IndexPath::forItem(1, 0));
    EXPECT_EQ(selectedFavouriteImageUrl, "https://img.example/two.png");
    auto article = std::dynamic_pointer_cast<ArticleViewController>(navigation->presentedViewController());
    ASSERT_TRUE(article);
    auto page = foundation::URL::fileURLWithPath(resources_.path() / "Pages" / "anime-pixmo-favpage.html");
    auto query = foundation::addingPercentEncoding("?" + commonPageQuery(), foundation::CharacterSet::urlQueryAllowed());
    EXPECT_EQ(article->urlString, foundation::URL::fromString(*query, page)->absoluteString());
    EXPECT_TRUE(article->lastTransitionAnimated());
    EXPECT_EQ(root_->presentedViewController(), navigation);

    // A second pick after closing the page overwrites the first.
    article->dismissViewController(false);
    MainQueue::shared().drain();
    grid->collectionView->userSelectItemAtIndexPath(uikit::IndexPath::forItem(0, 0));
    EXPECT_EQ(selectedFavouriteImageUrl, "https://img.example/one.png");
}

// The close button is the system Close item, and its action dismisses the whole sheet once the
// queue is drained.
TEST_F(FavouritesGridTest, CloseButtonDismissesTheSheet) {
    auto grid = presentGrid();
    auto close = grid->navigationItem().rightBarButtonItem;
    ASSERT_TRUE(close);
    EXPECT_EQ(close->systemItem, uikit::UIBarButtonSystemItem::Close);
    close->action();
    MainQueue::shared().drain();
    EXPECT_FALSE(root_->presentedViewController());
}

}  // namespace
}  // namespace pravix
