#pragma once

#include <variant>
#include <vector>

#include "Platform/QuartzCore/Geometry.h"

namespace platform::quartzcore {

// A path kept as the list of elements it was built from, so a drawing back end can replay it
// (cairo on the desktop) and tests can read it back.
class CGPath {
public:
    struct MoveTo { CGPoint point; friend bool operator==(const MoveTo&, const MoveTo&) = default; };
    struct LineTo { CGPoint point; friend bool operator==(const LineTo&, const LineTo&) = default; };
    struct Rect { CGRect rect; friend bool operator==(const Rect&, const Rect&) = default; };
    struct RoundedRect {
        CGRect rect;
        CGFloat cornerWidth = 0;
        CGFloat cornerHeight = 0;
        friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
    };
    struct Ellipse { CGRect rect; friend bool operator==(const Ellipse&, const Ellipse&) = default; };
    struct Close { friend bool operator==(const Close&, const Close&) = default; };
    using Element = std::variant<MoveTo, LineTo, Rect, RoundedRect, Ellipse, Close>;

    CGPath() = default;
    static CGPath rect(const CGRect& r);
    static CGPath roundedRect(const CGRect& r, CGFloat cornerRadius);
    static CGPath ellipse(const CGRect& r);

    void moveTo(CGPoint p);
    void addLineTo(CGPoint p);
    void addRect(const CGRect& r);
    void addRoundedRect(const CGRect& r, CGFloat cornerWidth, CGFloat cornerHeight);
    void addEllipse(const CGRect& r);
    void closeSubpath();
    void addPath(const CGPath& other);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Smallest rectangle holding every point and shape of the path (zero for an empty path).
    CGRect boundingBox() const;

    friend bool operator==(const CGPath&, const CGPath&) = default;

private:
    std::vector<Element> elements_;
};

}  // namespace platform::quartzcore
