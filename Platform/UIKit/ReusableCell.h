#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// What a table row and a collection item have in common: a reuse identifier, a content view that
// fills the cell, a selected state, and the hook run when the cell is taken from the reuse pool.
// UITableViewCell and UICollectionViewCell add their own setSelected.
class ReusableCell : public UIView {
public:
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Joins the cell as its first subview on first use (the cell must be held by a shared_ptr).
    const std::shared_ptr<UIView>& contentView() const;

    bool isSelected() const { return selected_; }

    // Called when the cell is taken from the reuse pool, before the data source configures it.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

protected:
    explicit ReusableCell(const CGRect& frame);
    // Keeps the state and redraws.
    void setSelectedState(bool selected);

private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    bool selected_ = false;
};

}  // namespace platform::uikit
