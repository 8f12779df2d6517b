/*
 * Lays out a collection view's items through a flow layout and keeps cells only for items whose
 * frames meet the visible bounds. reloadData asks the data source for section and item counts,
 * caches them in counts_, has the layout prepare for the current width and sets the content size;
 * layoutSubviews redoes the layout from the cached counts, loading first if nothing was loaded.
 * Cells come from a reuse pool fed by registered factories, and a touch maps to an item by frame
 * for user selection, which notifies the delegate.
 */
#include "Platform/UIKit/UICollectionView.h"

#include <set>

namespace platform::uikit {

std::int64_t UICollectionViewDataSource::numberOfSectionsInCollectionView(UICollectionView& collectionView) {
    (void)collectionView;
    // The default data source answer: a single section.
    return 1;
}

void UICollectionViewDelegate::collectionViewDidSelectItemAtIndexPath(UICollectionView& collectionView,
                                                                      const IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
}

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout)
    : UIScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>()) {}

UICollectionView::UICollectionView() : UICollectionView(CGRect{}, nullptr) {}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout, bool animated) {
    (void)animated;
    // Ignoring null keeps layout_ non-null for every later prepare and frame query.
    if (!layout) return;
    layout_ = std::move(layout);
    // Before the first load nothing is laid out; the first layoutSubviews does it.
    if (loaded_) {
        layout_->prepare(bounds().size.width, counts_);
        setContentSize(layout_->contentSize());
        updateVisibleCells(false);
    }
}

void UICollectionView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    cells_.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                            const IndexPath& indexPath) {
    (void)indexPath;
    return cells_.dequeue(reuseIdentifier, "could not dequeue a view of kind: UICollectionElementKindCell with identifier ");
}

void UICollectionView::reloadData() {
    // Holds a strong reference for the whole call so the view outlives whatever the data source
    // does; it is empty when no shared_ptr owns the view.
    const auto keep = weak_from_this().lock();
    loaded_ = true;
    counts_.clear();
    if (const auto source = dataSource()) {
        const std::int64_t sections = source->numberOfSectionsInCollectionView(*this);
        // These cached counts serve later layouts, hit tests and range checks until the next
        // reloadData.
        for (std::int64_t s = 0; s < sections; ++s) counts_.push_back(source->collectionViewNumberOfItemsInSection(*this, s));
    }
    layout_->prepare(bounds().size.width, counts_);
    setContentSize(layout_->contentSize());
    // Passing true recycles every cell first, so each visible cell is asked of the data source
    // again.
    updateVisibleCells(true);
}

void UICollectionView::updateVisibleCells(bool rebuild) {
    const auto keep = weak_from_this().lock();
    if (rebuild) cells_.recycleAll();
    const CGRect visible = bounds();
    std::set<IndexPath> wanted;
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        // Every item of every section is tested against the bounds, so the cost grows with the
        // item count, not with the visible count.
        for (std::int64_t i = 0; i < counts_[s]; ++i) {
            const auto path = IndexPath::forItem(i, static_cast<std::int64_t>(s));
            if (layout_->frameForItem(path).intersects(visible)) wanted.insert(path);
        }
    }
    // Cells whose paths are no longer wanted return to the pool.
    cells_.recycleAllBut(wanted);
    const auto source = dataSource();
    cells_.show(*this, wanted, selected_, [&](const IndexPath& path) { return layout_->frameForItem(path); },
                [&](const IndexPath& path) {
                    // With no data source the cell is null.
                    return source ? source->collectionViewCellForItemAtIndexPath(*this, path) : nullptr;
                });
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // The first layout pass performs a full load, so a view shown without an explicit reloadData
    // still queries its data source.
    if (!loaded_) {
        reloadData();
        return;
    }
    layout_->prepare(bounds().size.width, counts_);
    setContentSize(layout_->contentSize());
    updateVisibleCells(false);
}

std::int64_t UICollectionView::numberOfSections() const { return static_cast<std::int64_t>(counts_.size()); }

std::int64_t UICollectionView::numberOfItemsInSection(std::int64_t section) const {
    // Negative or out-of-range sections report 0 items, which also makes userSelectItemAtIndexPath
    // reject them.
    if (section < 0 || static_cast<std::size_t>(section) >= counts_.size()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    return cells_.visibleCell(indexPath);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const {
    return cells_.visibleCells();
}

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() const { return cells_.visibleIndexPaths(); }

std::optional<IndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const {
    // The first item in section-then-item order whose placed frame contains the point wins.
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        for (std::int64_t i = 0; i < counts_[s]; ++i) {
            const auto path = IndexPath::forItem(i, static_cast<std::int64_t>(s));
            if (placedSubviewFrame(layout_->frameForItem(path)).contains(point)) return path;
        }
    }
    return std::nullopt;
}

void UICollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated) {
    selected_ = indexPath;
    cells_.showSelection(indexPath, animated);
}

void UICollectionView::userSelectItemAtIndexPath(const IndexPath& indexPath) {
    // Rejects items outside the cached counts: with 5 items in section 0, item 5 is refused, and
    // so is any item of a missing section.
    if (indexPath.item < 0 || indexPath.item >= numberOfItemsInSection(indexPath.section)) return;
    const auto keep = weak_from_this().lock();
    // Selection is set before the delegate is told, so the delegate already sees the item
    // selected.
    selectItemAtIndexPath(indexPath, false);
    if (auto d = delegate()) d->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

void UICollectionView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)event;
    if (touches.empty()) return;
    // Only the first touch counts; a point between items selects nothing.
    if (auto path = indexPathForItemAtPoint(touches.front().locationInView(this))) userSelectItemAtIndexPath(*path);
}

}  // namespace platform::uikit
