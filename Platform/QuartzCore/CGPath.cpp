/*
 * Builds paths as an ordered list of elements and measures them. The static constructors make
 * one-element paths, and the add methods append elements without doing any geometry. addPath
 * splices in another path's elements. boundingBox walks the elements to find the extent of their
 * points and shapes.
 */
#include "Platform/QuartzCore/CGPath.h"

#include <algorithm>
#include <limits>

namespace platform::quartzcore {

CGPath CGPath::rect(const CGRect& r) {
    CGPath path;
    path.addRect(r);
    return path;
}

CGPath CGPath::roundedRect(const CGRect& r, CGFloat cornerRadius) {
    CGPath path;
    path.addRoundedRect(r, cornerRadius, cornerRadius);
    return path;
}

CGPath CGPath::ellipse(const CGRect& r) {
    CGPath path;
    path.addEllipse(r);
    return path;
}

void CGPath::moveTo(CGPoint p) { elements_.emplace_back(MoveTo{p}); }
void CGPath::addLineTo(CGPoint p) { elements_.emplace_back(LineTo{p}); }
void CGPath::addRect(const CGRect& r) { elements_.emplace_back(Rect{r}); }

void CGPath::addRoundedRect(const CGRect& r, CGFloat cornerWidth, CGFloat cornerHeight) {
    // Corners larger than half a side would overlap; the platform clamps them the same way.
    const CGFloat w = std::clamp(cornerWidth, 0.0, r.width() / 2);
    // With r 10 wide and 40 high and corners of 8 by 8, w becomes 5 and h stays 8. A negative
    // corner becomes 0. width() and height() are absolute, so the upper bound is never negative
    // even for a rectangle with a negative size.
    const CGFloat h = std::clamp(cornerHeight, 0.0, r.height() / 2);
    elements_.emplace_back(RoundedRect{r, w, h});
}

void CGPath::addEllipse(const CGRect& r) { elements_.emplace_back(Ellipse{r}); }
void CGPath::closeSubpath() { elements_.emplace_back(Close{}); }

// Elements are appended in their original order after this path's own, with no MoveTo added
// between them.
void CGPath::addPath(const CGPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

CGRect CGPath::boundingBox() const {
    constexpr CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    // The box starts inverted (minimum at +infinity, maximum at -infinity), so the first point
    // sets all four bounds.
    CGFloat minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    auto addPoint = [&](CGPoint p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    auto addBox = [&](const CGRect& r) {
        // minX/maxX normalise the rect, so a Rect of {10, 10, -4, 5} adds the corners (6, 10) and
        // (10, 15).
        addPoint({r.minX(), r.minY()});
        addPoint({r.maxX(), r.maxY()});
    };
    for (const auto& element : elements_) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                // Points count as they are, and shapes count by their rectangle's corners. Close
                // carries no point and adds nothing.
                if constexpr (std::is_same_v<E, MoveTo> || std::is_same_v<E, LineTo>) {
                    addPoint(e.point);
                } else if constexpr (std::is_same_v<E, Rect> || std::is_same_v<E, RoundedRect> ||
                                     std::is_same_v<E, Ellipse>) {
                    addBox(e.rect);
                }
            },
            element);
    }
    // The box is still inverted only when no element added a point, as for an empty path or one
    // holding only Close. Otherwise, for example, MoveTo(2, 3) then LineTo(8, 1) gives {2, 1, 6,
    // 2}.
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace platform::quartzcore
