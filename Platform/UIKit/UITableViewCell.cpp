/*
 * Gives table cells a default 320 by 44 frame and maps setSelected onto the reusable cell's
 * selected state.
 */
#include "Platform/UIKit/UITableViewCell.h"

namespace platform::uikit {

UITableViewCell::UITableViewCell() : UITableViewCell(CGRect{0, 0, 320, 44}) {}

UITableViewCell::UITableViewCell(const CGRect& frame) : ReusableCell(frame) {}

void UITableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    setSelectedState(selected);
}

}  // namespace platform::uikit
