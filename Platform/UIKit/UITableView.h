#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/CellReuse.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITableViewCell.h"

namespace platform::uikit {

class UITableView;

// Data source and delegate of a table; the table holds both weakly. Method names follow the
// platform's selectors (tableView:numberOfRowsInSection: -> tableViewNumberOfRowsInSection).
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(UITableView& tableView);  // 1
    virtual std::int64_t tableViewNumberOfRowsInSection(UITableView& tableView, std::int64_t section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                           const IndexPath& indexPath) = 0;
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    // The defaults answer the table's rowHeight, sectionHeaderHeight and sectionFooterHeight.
    virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath);
    virtual CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, std::int64_t section);
    virtual CGFloat tableViewHeightForFooterInSection(UITableView& tableView, std::int64_t section);
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, std::int64_t section);
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView& tableView, std::int64_t section);
    virtual void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath);
};

enum class UITableViewStyle { Plain, Grouped, InsetGrouped };

// A vertical list of rows in sections. Rows are laid out top to bottom (section header, rows,
// section footer); cells exist only for rows inside the visible bounds and go back to a reuse
// pool per identifier when they leave it or on reloadData.
class UITableView : public UIScrollView {
public:
    using CellFactory = CellReuse<UITableViewCell>::Factory;

    explicit UITableView(const CGRect& frame = {}, UITableViewStyle style = UITableViewStyle::Plain);

    UITableViewStyle style() const { return style_; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate) { delegate_ = std::move(delegate); }

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height) { rowHeight_ = height; }
    CGFloat estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(CGFloat height) { estimatedRowHeight_ = height; }
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat height) { sectionHeaderHeight_ = height; }
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat height) { sectionFooterHeight_ = height; }

    // Registration: a factory per reuse identifier (a later registration replaces it).
    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [] { return std::make_shared<Cell>(); });
    }
    // A pooled cell of that identifier, or a new one from its factory; null (with a console line)
    // when the identifier was never registered. The cell's prepareForReuse runs when it is reused.
    std::shared_ptr<UITableViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                         const IndexPath& indexPath);

    // Asks the data source again for everything and rebuilds the visible cells (now). The selection
    // is dropped.
    void reloadData();
    std::int64_t numberOfSections() const;
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    // The visible cell of that row, or null.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<UIView> footerViewForSection(std::int64_t section) const;
    std::shared_ptr<UIView> headerViewForSection(std::int64_t section) const;
    CGRect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(CGPoint point) const;

    // Programmatic selection (the delegate is not told, as on the platform).
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // What a tap on a row does: selects it and tells the delegate.
    void userSelectRowAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    struct SectionLayout {
        CGFloat headerY = 0;
        CGFloat headerHeight = 0;
        std::vector<CGFloat> rowY;
        std::vector<CGFloat> rowHeight;
        CGFloat footerY = 0;
        CGFloat footerHeight = 0;
    };
    void computeLayout();
    void updateVisibleViews(bool rebuild);

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    CGFloat rowHeight_ = 44;
    CGFloat estimatedRowHeight_ = 44;
    CGFloat sectionHeaderHeight_ = 0;
    CGFloat sectionFooterHeight_ = 0;
    CellReuse<UITableViewCell> cells_;
    std::vector<SectionLayout> sections_;
    std::map<std::int64_t, std::shared_ptr<UIView>> headerViews_;
    std::map<std::int64_t, std::shared_ptr<UIView>> footerViews_;
    std::optional<IndexPath> selected_;
    bool loaded_ = false;
};

}  // namespace platform::uikit
