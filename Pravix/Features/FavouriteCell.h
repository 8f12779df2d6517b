#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UIImageView.h"

namespace pravix {

// One square thumbnail of the favourites grid, made in code only.
class FavouriteCell : public platform::uikit::UICollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "FavouriteCell";

    // A cell whose image view fills the cell's bounds at this moment (aspect-fill, clipped) and
    // sits in its content view.
    static std::shared_ptr<FavouriteCell> create(const platform::uikit::CGRect& frame);
    explicit FavouriteCell(const platform::uikit::CGRect& frame);

    std::shared_ptr<platform::uikit::UIImageView> imageView;

    // Shows the image of the URL text: cleared first, so that a reused cell never shows the
    // previous entry's picture, then loaded with a one-second fade and kept on disk as downloaded.
    // A text that is no URL leaves the cell empty.
    void configure(const std::string& urlText);
};

}  // namespace pravix
