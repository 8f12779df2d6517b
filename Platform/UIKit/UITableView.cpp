/*
 * Lays out a table's sections as one vertical column. computeLayout asks the data source for
 * section and row counts, and the delegate (or the table's default heights) for every height, then
 * stores the y offsets in sections_ and sets the content size. updateVisibleViews compares those
 * offsets with the current bounds: visible rows go to the cell reuse pool for display, and header
 * and footer views are asked for when needed. reloadData runs both steps with a full rebuild,
 * while later layout passes only update visibility. Taps turn a point into a row through the
 * stored offsets and select it.
 */
#include "Platform/UIKit/UITableView.h"

#include <set>

namespace platform::uikit {

std::int64_t UITableViewDataSource::numberOfSectionsInTableView(UITableView& tableView) {
    (void)tableView;
    return 1;
}

CGFloat UITableViewDelegate::tableViewHeightForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath) {
    (void)indexPath;
    // The default answers the table's own property, so having no delegate and having a default
    // delegate give the same heights.
    return tableView.rowHeight();
}

CGFloat UITableViewDelegate::tableViewHeightForHeaderInSection(UITableView& tableView, std::int64_t section) {
    (void)section;
    return tableView.sectionHeaderHeight();
}

CGFloat UITableViewDelegate::tableViewHeightForFooterInSection(UITableView& tableView, std::int64_t section) {
    (void)section;
    return tableView.sectionFooterHeight();
}

std::shared_ptr<UIView> UITableViewDelegate::tableViewViewForHeaderInSection(UITableView& tableView, std::int64_t section) {
    (void)tableView;
    (void)section;
    return nullptr;
}

std::shared_ptr<UIView> UITableViewDelegate::tableViewViewForFooterInSection(UITableView& tableView, std::int64_t section) {
    (void)tableView;
    (void)section;
    return nullptr;
}

void UITableViewDelegate::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
}

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {}

void UITableView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    cells_.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                  const IndexPath& indexPath) {
    (void)indexPath;
    // The path is unused, so the pool is keyed by identifier only. The text is what the pool
    // reports for an unregistered identifier.
    return cells_.dequeue(reuseIdentifier, "unable to dequeue a cell with identifier ");
}

void UITableView::computeLayout() {
    sections_.clear();
    const auto source = dataSource();
    const auto delegateObject = delegate();
    // With no data source there are zero sections, so the loop below never uses the null source
    // and the content height is 0.
    const std::int64_t sectionCount = source ? source->numberOfSectionsInTableView(*this) : 0;
    CGFloat y = 0;
    for (std::int64_t s = 0; s < sectionCount; ++s) {
        SectionLayout section;
        section.headerY = y;
        // For example, a header of 20, two rows of 44 and a footer of 10 give headerY 0, rowY 20
        // and 64, footerY 108, and the next section starts at 118.
        section.headerHeight = delegateObject ? delegateObject->tableViewHeightForHeaderInSection(*this, s) : sectionHeaderHeight_;
        y += section.headerHeight;
        const std::int64_t rows = source->tableViewNumberOfRowsInSection(*this, s);
        for (std::int64_t r = 0; r < rows; ++r) {
            const CGFloat height =
                delegateObject ? delegateObject->tableViewHeightForRowAtIndexPath(*this, IndexPath::forRow(r, s)) : rowHeight_;
            section.rowY.push_back(y);
            section.rowHeight.push_back(height);
            y += height;
        }
        section.footerY = y;
        section.footerHeight = delegateObject ? delegateObject->tableViewHeightForFooterInSection(*this, s) : sectionFooterHeight_;
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    // The content width follows the bounds width, and the height is the total of all sections.
    setContentSize({bounds().size.width, y});
}

namespace {
// Rows of zero height count as visible where they sit, so their cells exist (hidden rows still get
// configured, as on the platform).
bool isVisible(CGFloat y, CGFloat height, const CGRect& visible) {
    // Take visible y from 100 to 600. A row at 80 with height 30 is visible (110 > 100), a row at
    // 70 with height 30 is not, and a zero-height row is visible at 100 but not at 600.
    if (y >= visible.maxY()) return false;
    return height > 0 ? y + height > visible.minY() : y >= visible.minY();
}
}  // namespace

void UITableView::updateVisibleViews(bool rebuild) {
    // Holds the table alive while the data source and delegate are called back.
    const auto keep = weak_from_this().lock();
    const CGRect visible = bounds();
    const CGFloat width = visible.size.width;

    if (rebuild) {
        // A rebuild returns every cell to the pool and drops every header and footer view, so all
        // of them are asked for again.
        cells_.recycleAll();
        for (const auto& [section, view] : headerViews_) view->removeFromSuperview();
        for (const auto& [section, view] : footerViews_) view->removeFromSuperview();
        headerViews_.clear();
        footerViews_.clear();
    }

    std::set<IndexPath> wanted;
    // Every row is scanned on each pass, so the cost grows with the total row count.
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        for (std::size_t r = 0; r < sections_[s].rowY.size(); ++r) {
            if (isVisible(sections_[s].rowY[r], sections_[s].rowHeight[r], visible)) {
                wanted.insert(IndexPath::forRow(static_cast<std::int64_t>(r), static_cast<std::int64_t>(s)));
            }
        }
    }
    // Cells outside the wanted set go back to the pool first, so they can be dequeued for rows
    // that are coming in.
    cells_.recycleAllBut(wanted);
    const auto source = dataSource();
    cells_.show(
        *this, wanted, selected_,
        [&](const IndexPath& path) {
            const auto& section = sections_[static_cast<std::size_t>(path.section)];
            return CGRect{0, section.rowY[static_cast<std::size_t>(path.item)], width,
                          section.rowHeight[static_cast<std::size_t>(path.item)]};
        },
        [&](const IndexPath& path) { return source ? source->tableViewCellForRowAtIndexPath(*this, path) : nullptr; });

    const auto delegateObject = delegate();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto sectionIndex = static_cast<std::int64_t>(s);
        const auto& section = sections_[s];
        auto place = [&](std::map<std::int64_t, std::shared_ptr<UIView>>& views, CGFloat y, CGFloat height, bool header) {
            // A header or footer of zero height never gets a view, even where it sits inside the
            // bounds.
            const bool show = height > 0 && isVisible(y, height, visible);
            auto it = views.find(sectionIndex);
            if (!show) {
                if (it != views.end()) {
                    it->second->removeFromSuperview();
                    views.erase(it);
                }
                return;
            }
            if (it == views.end()) {
                // The delegate is asked only when the section has no view yet. A null answer
                // stores nothing, so the next pass asks again, while a stored view is only given a
                // new frame.
                if (!delegateObject) return;
                auto view = header ? delegateObject->tableViewViewForHeaderInSection(*this, sectionIndex)
                                   : delegateObject->tableViewViewForFooterInSection(*this, sectionIndex);
                if (!view) return;
                addSubview(view);
                it = views.emplace(sectionIndex, view).first;
            }
            it->second->setFrame({0, y, width, height});
        };
        place(headerViews_, section.headerY, section.headerHeight, true);
        place(footerViews_, section.footerY, section.footerHeight, false);
    }
}

void UITableView::reloadData() {
    const auto keep = weak_from_this().lock();
    loaded_ = true;
    selected_.reset();  // the rows may be others now
    computeLayout();
    updateVisibleViews(true);
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // The first layout pass loads the data; later passes only update visibility, so data changes
    // need reloadData.
    if (!loaded_) {
        reloadData();
    } else {
        updateVisibleViews(false);
    }
}

std::int64_t UITableView::numberOfSections() const { return static_cast<std::int64_t>(sections_.size()); }

std::int64_t UITableView::numberOfRowsInSection(std::int64_t section) const {
    // Out-of-range sections count as empty, which also makes rectForRowAtIndexPath return an empty
    // rect for them.
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(section)].rowY.size());
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    return cells_.visibleCell(indexPath);
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const { return cells_.visibleCells(); }

std::vector<IndexPath> UITableView::indexPathsForVisibleRows() const { return cells_.visibleIndexPaths(); }

std::shared_ptr<UIView> UITableView::footerViewForSection(std::int64_t section) const {
    const auto it = footerViews_.find(section);
    return it == footerViews_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(std::int64_t section) const {
    const auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

CGRect UITableView::rectForRowAtIndexPath(const IndexPath& indexPath) const {
    if (indexPath.item < 0 || indexPath.item >= numberOfRowsInSection(indexPath.section)) return {};
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section)];
    return {0, section.rowY[static_cast<std::size_t>(indexPath.item)], bounds().size.width,
            section.rowHeight[static_cast<std::size_t>(indexPath.item)]};
}

std::optional<IndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& section = sections_[s];
        for (std::size_t r = 0; r < section.rowY.size(); ++r) {
            // Ranges are half-open, so a point on a boundary belongs to the lower row. Zero-height
            // rows never match, and points in headers or footers give nullopt.
            if (point.y >= section.rowY[r] && point.y < section.rowY[r] + section.rowHeight[r]) {
                return IndexPath::forRow(static_cast<std::int64_t>(r), static_cast<std::int64_t>(s));
            }
        }
    }
    return std::nullopt;
}

void UITableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated) {
    // The path is stored unchecked, and nullopt clears the selection.
    selected_ = indexPath;
    cells_.showSelection(indexPath, animated);
}

void UITableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (selected_ == indexPath) selected_.reset();
    // The visible cell is deselected even when its path was not the stored selection.
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void UITableView::userSelectRowAtIndexPath(const IndexPath& indexPath) {
    // Paths outside the table are ignored, and the delegate is not told.
    if (indexPath.item < 0 || indexPath.item >= numberOfRowsInSection(indexPath.section)) return;
    const auto keep = weak_from_this().lock();
    selectRowAtIndexPath(indexPath, false);
    // The selection is stored before the delegate is told, so indexPathForSelectedRow already
    // answers the tapped row.
    if (auto d = delegate()) d->tableViewDidSelectRowAtIndexPath(*this, indexPath);
}

void UITableView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)event;
    if (touches.empty()) return;
    // A touch outside every row does nothing.
    if (auto path = indexPathForRowAtPoint(touches.front().locationInView(this))) userSelectRowAtIndexPath(*path);
}

bool UITableView::setInspectable(const std::string& key, const AttributeValue& value) {
    const auto number = value.asDouble();
    // For these four keys, a value that is not a number returns false instead of reaching the
    // scroll view.
    if (key == "rowHeight" && number) return setRowHeight(*number), true;
    if (key == "estimatedRowHeight" && number) return setEstimatedRowHeight(*number), true;
    if (key == "sectionHeaderHeight" && number) return setSectionHeaderHeight(*number), true;
    if (key == "sectionFooterHeight" && number) return setSectionFooterHeight(*number), true;
    if (key == "rowHeight" || key == "estimatedRowHeight" || key == "sectionHeaderHeight" || key == "sectionFooterHeight") {
        return false;
    }
    return UIScrollView::setInspectable(key, value);
}

}  // namespace platform::uikit
