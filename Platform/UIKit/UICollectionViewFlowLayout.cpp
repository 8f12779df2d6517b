/*
 * Computes the frame of every item of every section in a vertical grid, plus the total content
 * size, and caches the frames per section. prepare must run before frameForItem, which only reads
 * that cache.
 */
#include "Platform/UIKit/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform::uikit {

void UICollectionViewFlowLayout::prepare(CGFloat width, const std::vector<std::int64_t>& itemsPerSection) {
    frames_.clear();
    CGFloat y = 0;
    const CGFloat w = itemSize_.width;
    const CGFloat h = itemSize_.height;
    for (const std::int64_t count : itemsPerSection) {
        // A negative item count is treated as an empty section.
        const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, count));
        std::vector<CGRect> frames;
        frames.reserve(n);
        y += sectionInset_.top;
        const CGFloat available = width - sectionInset_.left - sectionInset_.right;
        std::size_t perRow = 1;
        // When item width plus spacing is zero or negative the division is skipped and each row
        // holds one item.
        if (w + interitemSpacing_ > 0) {
            // The epsilon keeps an exact fit from being lost to rounding.
            const double fit = std::floor((available + interitemSpacing_) / (w + interitemSpacing_) + 1e-9);
            perRow = static_cast<std::size_t>(std::max(1.0, fit));
        }
        CGFloat spacing = interitemSpacing_;
        // Example: width 320, insets 10 and 10, items 50 wide, spacing 10 give available 300, fit
        // floor(310/60) = 5 per row, spread spacing (300 - 250) / 4 = 12.5; a section of only 3
        // items keeps 10.
        if (n >= perRow && perRow > 1) spacing = (available - static_cast<CGFloat>(perRow) * w) / static_cast<CGFloat>(perRow - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const auto row = static_cast<CGFloat>(i / perRow);
            const auto column = static_cast<CGFloat>(i % perRow);
            frames.push_back({sectionInset_.left + column * (w + spacing), y + row * (h + lineSpacing_), w, h});
        }
        if (n > 0) {
            // Rows by ceiling division, e.g. 7 items at 5 per row make 2 rows; line spacing goes
            // only between rows, not after the last.
            const auto rows = static_cast<CGFloat>((n + perRow - 1) / perRow);
            y += rows * h + (rows - 1) * lineSpacing_;
        }
        y += sectionInset_.bottom;
        frames_.push_back(std::move(frames));
    }
    // The content is as wide as the given width and as tall as all sections with their insets.
    contentSize_ = {width, y};
}

CGRect UICollectionViewFlowLayout::frameForItem(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= frames_.size()) return {};
    const auto& frames = frames_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.item < 0 || static_cast<std::size_t>(indexPath.item) >= frames.size()) return {};
    return frames[static_cast<std::size_t>(indexPath.item)];
}

}  // namespace platform::uikit
