#pragma once

#include "Platform/UIKit/ReusableCell.h"

namespace platform::uikit {

// An item of a collection. Put content in contentView(), which fills the cell.
class UICollectionViewCell : public ReusableCell {
public:
    UICollectionViewCell();
    explicit UICollectionViewCell(const CGRect& frame);

    virtual void setSelected(bool selected);
};

}  // namespace platform::uikit
