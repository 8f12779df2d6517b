/*
 * Value types for points, sizes and rectangles. CGRect keeps its origin and size exactly as given,
 * even a negative size. Its min, max, width and height accessors normalise on read, while
 * midX/midY, insetBy and offsetBy work on the raw fields.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform::quartzcore {

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

// Origin at the top left, y growing downwards, as the UI model lays out views.
struct CGRect {
    CGPoint origin;
    CGSize size;

    CGRect() = default;
    CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) : origin{x, y}, size{width, height} {}

    // A negative size is allowed: for origin.x 10 and width -4, minX is 6 and maxX is 10.
    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return std::abs(size.width); }
    CGFloat height() const { return std::abs(size.height); }
    // Only a zero width or height counts as empty; a negative one does not.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open: points on the min edges are inside and points on the max edges are not, so two
    // adjoining rectangles never both contain a shared edge point.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const CGRect& other) const {
        // An empty rectangle never intersects anything, and rectangles whose edges only touch do
        // not count, since every comparison is strict.
        return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() &&
               minY() < other.maxY() && other.minY() < maxY();
    }
    // Shrinks by dx on the left and right and dy on the top and bottom.
    CGRect insetBy(CGFloat dx, CGFloat dy) const {
        // A negative dx or dy grows the rectangle. Insetting past half a side leaves a negative
        // size: width 10 inset by 6 becomes -2.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    CGRect offsetBy(CGFloat dx, CGFloat dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

    static CGRect zero() { return {}; }

    friend bool operator==(const CGRect&, const CGRect&) = default;
};

}  // namespace platform::quartzcore
