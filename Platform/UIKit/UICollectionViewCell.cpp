/*
 * Builds collection cells on the reusable-cell base, 50 by 50 points by default, and forwards
 * selection to the base's selected state.
 */
#include "Platform/UIKit/UICollectionViewCell.h"

namespace platform::uikit {

UICollectionViewCell::UICollectionViewCell() : UICollectionViewCell(CGRect{0, 0, 50, 50}) {}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame) : ReusableCell(frame) {}

void UICollectionViewCell::setSelected(bool selected) { setSelectedState(selected); }

}  // namespace platform::uikit
