#pragma once

#include "Platform/UIKit/ReusableCell.h"

namespace platform::uikit {

// A row of a table. Put content in contentView(), which fills the cell.
class UITableViewCell : public ReusableCell {
public:
    UITableViewCell();
    explicit UITableViewCell(const CGRect& frame);

    // The animated flag is recorded nowhere: the model has no animations of its own.
    virtual void setSelected(bool selected, bool animated);
};

}  // namespace platform::uikit
