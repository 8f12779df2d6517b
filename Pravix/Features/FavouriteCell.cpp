/*
 * Builds the grid's thumbnail cell and fills it. The constructor makes the image view, create adds
 * it to the content view once the cell is shared, and configure cancels any earlier load before
 * starting the new one.
 */
#include "Pravix/Features/FavouriteCell.h"

#include "Platform/Foundation/URL.h"
#include "Platform/ImageLoader/ImageLoader.h"

namespace pravix {

namespace uikit = platform::uikit;

FavouriteCell::FavouriteCell(const uikit::CGRect& frame) : UICollectionViewCell(frame) {
    imageView = std::make_shared<uikit::UIImageView>(bounds());
    imageView->setContentMode(uikit::UIViewContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
}

std::shared_ptr<FavouriteCell> FavouriteCell::create(const uikit::CGRect& frame) {
    auto cell = std::make_shared<FavouriteCell>(frame);
    // The content view exists only once the cell is owned by a shared pointer.
    cell->contentView()->addSubview(cell->imageView);
    return cell;
}

void FavouriteCell::configure(const std::string& urlText) {
    auto& loader = platform::imageloader::ImageLoader::shared();
    // Cancelling first keeps a slower load started for the cell's earlier entry from landing after
    // this one.
    loader.cancel(*imageView);
    imageView->setImage(std::nullopt);
    auto url = platform::foundation::URL::fromString(urlText);
    if (!url) {
        return;
    }
    loader.setImage(imageView, *url, {.fadeDuration = 1.0, .cacheOriginalImage = true});
}

}  // namespace pravix
