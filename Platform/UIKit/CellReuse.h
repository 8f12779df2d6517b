#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/UIKitTypes.h"
#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// The cells of a table or a collection view: a factory and a pool of idle cells per reuse
// identifier, and the cells on screen by index path. Cells exist only where they are seen; one that
// leaves the screen goes back to the pool of its identifier.
template <class Cell>
class CellReuse {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    // A later registration replaces the earlier one.
    void registerFactory(const std::string& reuseIdentifier, Factory factory) {
        factories_[reuseIdentifier] = std::move(factory);
    }

    // A pooled cell of that identifier (after its prepareForReuse), or a new one from its factory.
    // Null when the identifier was never registered, after a console line that starts with
    // `unregisteredText`, and when the factory makes none.
    std::shared_ptr<Cell> dequeue(const std::string& reuseIdentifier, std::string_view unregisteredText) {
        if (auto pool = pool_.find(reuseIdentifier); pool != pool_.end() && !pool->second.empty()) {
            auto cell = pool->second.back();
            pool->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        const auto factory = factories_.find(reuseIdentifier);
        if (factory == factories_.end() || !factory->second) {
            foundation::Console::print(std::string(unregisteredText) + reuseIdentifier +
                                       " - must register a nib or a class for the identifier or connect a "
                                       "prototype cell in a storyboard");
            return nullptr;
        }
        auto cell = factory->second();
        if (cell) cell->setReuseIdentifier(reuseIdentifier);
        return cell;
    }

    // Every visible cell goes to the pool.
    void recycleAll() {
        for (const auto& [path, cell] : visible_) recycle(cell);
        visible_.clear();
    }

    // The visible cells of the index paths no longer wanted go to the pool (before any new cell is
    // asked for, so that the new ones can reuse them).
    void recycleAllBut(const std::set<IndexPath>& wanted) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (wanted.count(it->first) == 0) {
                recycle(it->second);
                it = visible_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A cell on every wanted index path: one already there moves to `frameFor(path)`; else
    // `cellFor(path)` gives one (null: none), which takes the frame, is selected when its path is
    // `selected`, and joins `parent`.
    template <class FrameFor, class CellFor>
    void show(UIView& parent, const std::set<IndexPath>& wanted, const std::optional<IndexPath>& selected,
              FrameFor frameFor, CellFor cellFor) {
        for (const auto& path : wanted) {
            const CGRect frame = frameFor(path);
            if (auto found = visible_.find(path); found != visible_.end()) {
                found->second->setFrame(frame);
                continue;
            }
            std::shared_ptr<Cell> cell = cellFor(path);
            if (!cell) continue;
            cell->setFrame(frame);
            select(*cell, selected == path);
            parent.addSubview(cell);
            visible_[path] = cell;
        }
    }

    std::shared_ptr<Cell> visibleCell(const IndexPath& indexPath) const {
        const auto it = visible_.find(indexPath);
        return it == visible_.end() ? nullptr : it->second;
    }

    std::vector<std::shared_ptr<Cell>> visibleCells() const {
        std::vector<std::shared_ptr<Cell>> cells;
        for (const auto& [path, cell] : visible_) cells.push_back(cell);
        return cells;
    }

    std::vector<IndexPath> visibleIndexPaths() const {
        std::vector<IndexPath> paths;
        for (const auto& [path, cell] : visible_) paths.push_back(path);
        return paths;
    }

    // Tells every visible cell whether it is the selected one.
    void showSelection(const std::optional<IndexPath>& selected, bool animated) {
        for (const auto& [path, cell] : visible_) select(*cell, selected == path, animated);
    }

    // A table cell's setSelected takes the animated flag; a collection cell's does not.
    static void select(Cell& cell, bool selected, bool animated = false) {
        if constexpr (requires { cell.setSelected(selected, animated); }) {
            cell.setSelected(selected, animated);
        } else {
            (void)animated;
            cell.setSelected(selected);
        }
    }

private:
    void recycle(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
    }

    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
    std::map<IndexPath, std::shared_ptr<Cell>> visible_;
};

}  // namespace platform::uikit
