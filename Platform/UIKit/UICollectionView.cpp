#include "Platform/UIKit/UICollectionView.h"

#include <set>

#include "Platform/Foundation/Console.h"

namespace platform::uikit {

std::int64_t UICollectionViewDataSource::numberOfSectionsInCollectionView(UICollectionView& collectionView) {
    (void)collectionView;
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
    if (!layout) return;
    layout_ = std::move(layout);
    if (loaded_) {
        layout_->prepare(bounds().size.width, counts_);
        setContentSize(layout_->contentSize());
        updateVisibleCells(false);
    }
}

void UICollectionView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                            const IndexPath& indexPath) {
    (void)indexPath;
    if (auto pool = reusePool_.find(reuseIdentifier); pool != reusePool_.end() && !pool->second.empty()) {
        auto cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end() || !factory->second) {
        foundation::Console::print("could not dequeue a view of kind: UICollectionElementKindCell with identifier " +
                                   reuseIdentifier +
                                   " - must register a nib or a class for the identifier or connect a prototype "
                                   "cell in a storyboard");
        return nullptr;
    }
    auto cell = factory->second();
    if (cell) cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

void UICollectionView::enqueueCell(const std::shared_ptr<UICollectionViewCell>& cell) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void UICollectionView::reloadData() {
    const auto keep = weak_from_this().lock();
    loaded_ = true;
    counts_.clear();
    if (const auto source = dataSource()) {
        const std::int64_t sections = source->numberOfSectionsInCollectionView(*this);
        for (std::int64_t s = 0; s < sections; ++s) counts_.push_back(source->collectionViewNumberOfItemsInSection(*this, s));
    }
    layout_->prepare(bounds().size.width, counts_);
    setContentSize(layout_->contentSize());
    updateVisibleCells(true);
}

void UICollectionView::updateVisibleCells(bool rebuild) {
    const auto keep = weak_from_this().lock();
    if (rebuild) {
        for (const auto& [path, cell] : visibleCells_) enqueueCell(cell);
        visibleCells_.clear();
    }
    const CGRect visible = bounds();
    std::set<IndexPath> wanted;
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        for (std::int64_t i = 0; i < counts_[s]; ++i) {
            const auto path = IndexPath::forItem(i, static_cast<std::int64_t>(s));
            if (layout_->frameForItem(path).intersects(visible)) wanted.insert(path);
        }
    }
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (wanted.count(it->first) == 0) {
            enqueueCell(it->second);
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    const auto source = dataSource();
    for (const auto& path : wanted) {
        const CGRect frame = layout_->frameForItem(path);
        if (auto found = visibleCells_.find(path); found != visibleCells_.end()) {
            found->second->setFrame(frame);
            continue;
        }
        if (!source) break;
        auto cell = source->collectionViewCellForItemAtIndexPath(*this, path);
        if (!cell) continue;
        cell->setFrame(frame);
        cell->setSelected(selected_ == path);
        addSubview(cell);
        visibleCells_[path] = cell;
    }
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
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
    if (section < 0 || static_cast<std::size_t>(section) >= counts_.size()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    const auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const {
    std::vector<std::shared_ptr<UICollectionViewCell>> cells;
    for (const auto& [path, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visibleCells_) paths.push_back(path);
    return paths;
}

std::optional<IndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const {
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        for (std::int64_t i = 0; i < counts_[s]; ++i) {
            const auto path = IndexPath::forItem(i, static_cast<std::int64_t>(s));
            if (layout_->frameForItem(path).contains(point)) return path;
        }
    }
    return std::nullopt;
}

void UICollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated) {
    (void)animated;
    selected_ = indexPath;
    for (const auto& [path, cell] : visibleCells_) cell->setSelected(indexPath == path);
}

void UICollectionView::userSelectItemAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.item < 0 || indexPath.item >= numberOfItemsInSection(indexPath.section)) return;
    const auto keep = weak_from_this().lock();
    selectItemAtIndexPath(indexPath, false);
    if (auto d = delegate()) d->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

void UICollectionView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)event;
    if (touches.empty()) return;
    if (auto path = indexPathForItemAtPoint(touches.front().locationInView(this))) userSelectItemAtIndexPath(*path);
}

}  // namespace platform::uikit
