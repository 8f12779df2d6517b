/*
 * Runs the favourites screen. viewDidLoad builds the grid, sizes its squares, adds the empty-state
 * label, takes the store's list and subscribes to the change notice; the data source methods then
 * serve cells from the screen's own copy. A pick stores the chosen URL in
 * selectedFavouriteImageUrl, loads the article screen from the main storyboard and points it at
 * the bundled favourites page with the common query. The close button and the observer capture the
 * screen weakly, so neither keeps it alive.
 */
#include "Pravix/Features/FavouritesViewController.h"

#include <cmath>
#include <cstdlib>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"
#include "Pravix/Features/FavouriteCell.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/WebScreens/ArticleViewController.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::Console;

// Written by a pick before the article screen is presented.
std::string selectedFavouriteImageUrl;

namespace {

constexpr uikit::CGFloat spacing = 10;
constexpr uikit::CGFloat labelMargin = 20;

}  // namespace

FavouritesViewController::FavouritesViewController() : noFavouritesLabel(std::make_shared<uikit::UILabel>()) {}

FavouritesViewController::~FavouritesViewController() {
    // Together with the weak capture, this means a notice posted after the screen is gone does
    // nothing.
    foundation::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void FavouritesViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(uikit::UIColor::systemBackground());
    // Order matters: configureLayout needs the collection view, and loadFavourites sets the hidden
    // state of both the grid and the label made just before it.
    setupCollectionView();
    configureLayout();
    setupNoFavouritesLabel();
    loadFavourites();

    std::weak_ptr<FavouritesViewController> weakSelf = sharedAs<FavouritesViewController>();
    navigationItem().rightBarButtonItem = uikit::UIBarButtonItem::system(uikit::UIBarButtonSystemItem::Close, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->dismissSelf();
        }
    });
    // The observer holds the screen weakly; the destructor removes it.
    observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(favouritesListDidChangeNotification), [weakSelf](const foundation::Notification&) {
            if (auto self = weakSelf.lock()) {
                self->favouritesListDidChange();
            }
        });
}

void FavouritesViewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    layoutNoFavouritesLabel();
}

void FavouritesViewController::setupCollectionView() {
    auto layout = std::make_shared<uikit::UICollectionViewFlowLayout>();
    // A first size only; configureLayout replaces it right after with the square computed from the
    // screen.
    layout->setItemSize({100, 100});
    layout->setMinimumInteritemSpacing(spacing);
    layout->setMinimumLineSpacing(spacing);
    collectionView = std::make_shared<uikit::UICollectionView>(view()->bounds(), layout);
    // The grid follows its sheet, so a resized window never leaves tiles out of reach; the
    // squares keep the side the layout gave them, and rows take as many as fit.
    collectionView->setAutoresizingMask(uikit::UIViewAutoresizing::FlexibleWidth |
                                        uikit::UIViewAutoresizing::FlexibleHeight);
    std::weak_ptr<uikit::UICollectionView> weakCollection = collectionView;
    // A cell is made with the layout's item size, so its image view starts with the cell's size.
    collectionView->registerCellFactory(FavouriteCell::reuseIdentifier, [weakCollection] {
        auto collection = weakCollection.lock();
        uikit::CGSize size = collection ? collection->collectionViewLayout()->itemSize() : uikit::CGSize{};
        return FavouriteCell::create({{0, 0}, size});
    });
    collectionView->setDataSource(sharedAs<FavouritesViewController>());
    collectionView->setDelegate(sharedAs<FavouritesViewController>());
    view()->addSubview(collectionView);
}

void FavouritesViewController::configureLayout() {
    if (!collectionView) {
        return;
    }
    auto& screen = uikit::UIScreen::main();
    const int columns = screen.userInterfaceIdiom() == uikit::UIUserInterfaceIdiom::Phone ? 3 : 4;
    const uikit::CGFloat width = screen.bounds().size.width;
    // The screen width, less two side insets and the gaps between columns, is split among the
    // columns and floored. Example: a 390-point phone gives floor((390 - (20 + 20)) / 3) =
    // floor(116.67) = 116.
    const uikit::CGFloat side = std::floor((width - ((columns - 1) * spacing + 2 * spacing)) / columns);
    auto layout = collectionView->collectionViewLayout();
    layout->setItemSize({side, side});
    layout->setMinimumInteritemSpacing(spacing);
    layout->setMinimumLineSpacing(spacing);
    layout->setSectionInset({spacing, spacing, spacing, spacing});
    // The same layout object is handed back with animation, so the collection redraws with the new
    // item size and insets.
    collectionView->setCollectionViewLayout(layout, true);
}

void FavouritesViewController::setupNoFavouritesLabel() {
    noFavouritesLabel->setText("No Favourites");
    noFavouritesLabel->setTextColor(uikit::UIColor::black());
    noFavouritesLabel->setTextAlignment(uikit::NSTextAlignment::Center);
    // Shown until loadFavourites decides. It is brought to the front so the grid never covers it.
    noFavouritesLabel->setHidden(false);
    view()->addSubview(noFavouritesLabel);
    layoutNoFavouritesLabel();
    view()->bringSubviewToFront(*noFavouritesLabel);
}

void FavouritesViewController::layoutNoFavouritesLabel() {
    auto root = viewIfLoaded();
    // Skipped until the view is loaded and holds the label, as is the case before
    // setupNoFavouritesLabel has run.
    if (!root || noFavouritesLabel->superview() != root) {
        return;
    }
    const uikit::CGRect bounds = root->bounds();
    // Clamped at zero so a view narrower than the two 20-point margins never gets a negative
    // width.
    const uikit::CGFloat width = std::max<uikit::CGFloat>(0, bounds.size.width - 2 * labelMargin);
    const uikit::CGFloat height = noFavouritesLabel->sizeThatFits({width, bounds.size.height}).height;
    // Centred vertically in the bounds, at the height the text needs for that width.
    noFavouritesLabel->setFrame({{bounds.origin.x + labelMargin, bounds.origin.y + (bounds.size.height - height) / 2},
                                 {width, height}});
}

void FavouritesViewController::loadFavourites() {
    // Copies the vector of shared pointers. The grid keeps its own list until the next notice,
    // while the entries themselves stay shared with the store.
    favourites = FavouritesManager::shared().favourites;
    std::string list;
    for (std::size_t index = 0; index < favourites.size(); ++index) {
        // Logs one fixed type name per entry, not the entries' contents: two entries print
        // "Pravix.FavouritesEntity, Pravix.FavouritesEntity".
        list += (index == 0 ? "" : ", ") + std::string("Pravix.FavouritesEntity");
    }
    const bool any = !favourites.empty();
    Console::print("favourites [" + list + "] " + (any ? "true" : "false"));
    if (collectionView) {
        collectionView->reloadData();
        // The grid and the label are never shown together: an empty list hides the grid and shows
        // the label.
        collectionView->setHidden(!any);
    }
    noFavouritesLabel->setHidden(any);
}

void FavouritesViewController::favouritesListDidChange() {
    loadFavourites();
}

void FavouritesViewController::dismissSelf() {
    dismissViewController(true);
}

std::int64_t FavouritesViewController::collectionViewNumberOfItemsInSection(uikit::UICollectionView& /*collection*/,
                                                                            std::int64_t /*section*/) {
    return static_cast<std::int64_t>(favourites.size());
}

std::shared_ptr<uikit::UICollectionViewCell> FavouritesViewController::collectionViewCellForItemAtIndexPath(
    uikit::UICollectionView& collection, const uikit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FavouriteCell>(
        collection.dequeueReusableCell(FavouriteCell::reuseIdentifier, indexPath));
    // An index outside the copy leaves the dequeued cell unconfigured, so a stale index never
    // reads past the list.
    if (cell && indexPath.item >= 0 && static_cast<std::size_t>(indexPath.item) < favourites.size()) {
        cell->configure(favourites[static_cast<std::size_t>(indexPath.item)]->favImageUrl);
    }
    return cell;
}

void FavouritesViewController::collectionViewDidSelectItemAtIndexPath(uikit::UICollectionView& /*collection*/,
                                                                      const uikit::IndexPath& indexPath) {
    // A pick outside the current copy is ignored.
    if (indexPath.item < 0 || static_cast<std::size_t>(indexPath.item) >= favourites.size()) {
        return;
    }
    // Stored even when the article screen then fails to open.
    selectedFavouriteImageUrl = favourites[static_cast<std::size_t>(indexPath.item)]->favImageUrl;

    auto storyboard = uikit::Storyboard::open(foundation::Bundle::main().resourcesDirectory() / "Main.storyboard");
    auto article = storyboard ? storyboard->instantiate<ArticleViewController>("ArticleViewController") : nullptr;
    if (!article) {
        Console::print("FavouritesViewController: the storyboard has no ArticleViewController scene");
        return;
    }
    auto resource = foundation::Bundle::main().urlForResource(favouritesPageName, "html");
    // Without the page among the resources the query alone is the URL, and the article shows nothing.
    auto url = resourcePageURL(resource, "?" + commonPageQuery());
    if (!url) {
        // A page URL that cannot be formed ends the process.
        Console::print("Fatal error: File Not found");
        std::abort();
    }
    article->urlString = url->absoluteString();
    presentViewController(article, true);
}

}  // namespace pravix
