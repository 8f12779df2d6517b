#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/CellReuse.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UICollectionViewFlowLayout.h"
#include "Platform/UIKit/UIScrollView.h"

namespace platform::uikit {

class UICollectionView;

// Data source and delegate of a collection; the collection holds both weakly.
class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInCollectionView(UICollectionView& collectionView);  // 1
    virtual std::int64_t collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                              std::int64_t section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        UICollectionView& collectionView, const IndexPath& indexPath) = 0;
};

class UICollectionViewDelegate {
public:
    virtual ~UICollectionViewDelegate() = default;
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView& collectionView,
                                                        const IndexPath& indexPath);
};

// A grid of cells placed by a flow layout; cells exist only for items inside the visible bounds
// and go back to a reuse pool per identifier when they leave it or on reloadData.
class UICollectionView : public UIScrollView {
public:
    using CellFactory = CellReuse<UICollectionViewCell>::Factory;

    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout);
    UICollectionView();

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<UICollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    // Lays the items out again with the new layout (the animated flag is recorded only).
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout, bool animated);

    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [] { return std::make_shared<Cell>(); });
    }
    // A pooled cell of that identifier, or a new one from its factory; null (with a console line)
    // when the identifier was never registered.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                              const IndexPath& indexPath);

    void reloadData();
    std::int64_t numberOfSections() const;
    std::int64_t numberOfItemsInSection(std::int64_t section) const;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForItemAtPoint(CGPoint point) const;

    // Programmatic selection (the delegate is not told).
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }
    // What a tap on an item does: selects it and tells the delegate.
    void userSelectItemAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;

private:
    void updateVisibleCells(bool rebuild);

    std::shared_ptr<UICollectionViewFlowLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> delegate_;
    CellReuse<UICollectionViewCell> cells_;
    std::vector<std::int64_t> counts_;
    std::optional<IndexPath> selected_;
    bool loaded_ = false;
};

}  // namespace platform::uikit
