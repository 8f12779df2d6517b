#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Features/FavouritesEntity.h"

namespace pravix {

// The image URL last picked in the favourites grid; the favourites page asks for it through the
// page command "load-favimage". Empty until a pick, not persisted. Main queue only.
extern std::string selectedFavouriteImageUrl;

// The favourites as a grid of square thumbnails, built in code, with "No Favourites" when there
// are none and a close button. Follows the store: every "FavouritesListDidChange" reloads it, also
// while the article screen lies over it. Picking a thumbnail opens the favourites page for it.
// Main queue only.
class FavouritesViewController : public platform::uikit::UIViewController,
                                 public platform::uikit::UICollectionViewDataSource,
                                 public platform::uikit::UICollectionViewDelegate {
public:
    FavouritesViewController();
    ~FavouritesViewController() override;

    std::shared_ptr<platform::uikit::UICollectionView> collectionView;
    // The screen's copy of the store's list, taken at load and at every change notice.
    std::vector<FavouritesEntityPtr> favourites;
    std::shared_ptr<platform::uikit::UILabel> noFavouritesLabel;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void setupCollectionView();
    // Squares sized from the main screen's width: 3 columns on a phone, 4 otherwise. Runs once.
    void configureLayout();
    void setupNoFavouritesLabel();
    void loadFavourites();
    void favouritesListDidChange();
    void dismissSelf();

    std::int64_t collectionViewNumberOfItemsInSection(platform::uikit::UICollectionView& collectionView,
                                                      std::int64_t section) override;
    std::shared_ptr<platform::uikit::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::uikit::UICollectionView& collectionView, const platform::uikit::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::uikit::UICollectionView& collectionView,
                                                const platform::uikit::IndexPath& indexPath) override;

    static constexpr const char* favouritesPageName = "anime-pixmo-favpage";

private:
    // The label's constraints: centred on the view, 20 points in from both sides.
    void layoutNoFavouritesLabel();

    platform::foundation::ObserverToken observer_;
};

}  // namespace pravix
