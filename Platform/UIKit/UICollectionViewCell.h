#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// An item of a collection. Put content in contentView(), which fills the cell.
class UICollectionViewCell : public UIView {
public:
    UICollectionViewCell();
    explicit UICollectionViewCell(const CGRect& frame);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Joins the cell as its first subview on first use (the cell must be held by a shared_ptr).
    const std::shared_ptr<UIView>& contentView() const;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);

    // Called when the cell is taken from the reuse pool, before the data source configures it.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    bool selected_ = false;
};

}  // namespace platform::uikit
