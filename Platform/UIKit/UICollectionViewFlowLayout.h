#pragma once

#include <cstdint>
#include <vector>

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

// The vertical flow layout: per section, the section inset, then rows of equally sized items.
// A row holds as many items as fit the width between the insets with at least
// minimumInteritemSpacing between them; the items of a full row are spread so that the row
// fills that width (the spare space goes evenly between them), and the last, partial row of a
// section keeps the spacing of the section's full rows (the minimum when it has none). A single
// item in a row starts at the left inset. Rows are minimumLineSpacing apart.
class UICollectionViewFlowLayout {
public:
    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size) { itemSize_ = size; }
    CGFloat minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat spacing) { interitemSpacing_ = spacing; }
    CGFloat minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(CGFloat spacing) { lineSpacing_ = spacing; }
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(UIEdgeInsets inset) { sectionInset_ = inset; }

    // Lays out sections with the given item counts in a collection view `width` points wide.
    void prepare(CGFloat width, const std::vector<std::int64_t>& itemsPerSection);
    // The frame of an item laid out by the last prepare (zero rectangle when out of range).
    CGRect frameForItem(const IndexPath& indexPath) const;
    CGSize contentSize() const { return contentSize_; }

private:
    CGSize itemSize_{50, 50};
    CGFloat interitemSpacing_ = 10;
    CGFloat lineSpacing_ = 10;
    UIEdgeInsets sectionInset_;
    std::vector<std::vector<CGRect>> frames_;
    CGSize contentSize_;
};

}  // namespace platform::uikit
