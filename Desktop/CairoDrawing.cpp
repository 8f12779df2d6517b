/*
 * Cairo helpers that turn the UI model's geometry into cairo paths and paint settings. appendPath
 * replays each CGPath element into the current path, using roundedRect and the local ellipse for
 * the shaped elements. softShadow builds on appendPath and setColor to imitate a blur with stacked
 * strokes. The path builders never fill or stroke; the caller does that after appending. setColor
 * folds an extra alpha factor into the color, and setDash maps a list of lengths to cairo's dash
 * pattern.
 */
#include "Desktop/CairoDrawing.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace pravix::desktop::cairodraw {

namespace {

constexpr double kPi = 3.14159265358979323846;

void ellipse(cairo_t* cr, const CGRect& rect)
{
    // A zero or negative size appends nothing, which also avoids scaling by zero, since that would
    // leave cairo's matrix non-invertible.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, rect.midX(), rect.midY());
    // The unit circle drawn under this scale becomes the ellipse. Cairo stores path points in
    // device space, so restoring the matrix keeps the shape while later strokes use an unscaled
    // line width.
    cairo_scale(cr, rect.width() / 2, rect.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

}  // namespace

void setColor(cairo_t* cr, const Color& color, double extraAlpha)
{
    // The color's alpha times the extra factor is clamped to the range 0 to 1.
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha * extraAlpha, 0.0, 1.0));
}

void roundedRect(cairo_t* cr, const CGRect& rect, CGFloat radius)
{
    const double x = rect.minX();
    const double y = rect.minY();
    const double w = rect.width();
    const double h = rect.height();
    // The radius is capped at half the shorter side: a 100 by 40 rect asked for radius 30 gets 20,
    // so its short sides become half circles.
    const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // The new sub-path stops the first arc from being joined by a line to any current point. The
    // arcs run clockwise on screen from the top-right corner, and cairo adds the straight edges
    // between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void appendPath(cairo_t* cr, const CGPath& path)
{
    for (const auto& element : path.elements()) {
        std::visit(
            [cr](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, CGPath::MoveTo>) {
                    cairo_move_to(cr, e.point.x, e.point.y);
                } else if constexpr (std::is_same_v<E, CGPath::LineTo>) {
                    if (cairo_has_current_point(cr)) {
                        cairo_line_to(cr, e.point.x, e.point.y);
                    } else {
                        cairo_move_to(cr, e.point.x, e.point.y);
                    }
                } else if constexpr (std::is_same_v<E, CGPath::Rect>) {
                    cairo_rectangle(cr, e.rect.minX(), e.rect.minY(), e.rect.width(), e.rect.height());
                } else if constexpr (std::is_same_v<E, CGPath::RoundedRect>) {
                    // Elliptical corners are drawn as circular ones, using the smaller of the two
                    // corner sizes.
                    roundedRect(cr, e.rect, std::min(e.cornerWidth, e.cornerHeight));
                } else if constexpr (std::is_same_v<E, CGPath::Ellipse>) {
                    ellipse(cr, e.rect);
                } else {
                    // Any other alternative of the variant closes the current sub-path.
                    cairo_close_path(cr);
                }
            },
            element);
    }
}

void softShadow(cairo_t* cr, const CGPath& shape, const Color& color, CGFloat radius)
{
    cairo_save(cr);
    // The shadow starts from an empty path, so any path the caller had is dropped; save and
    // restore keep the line width, join and source set here from leaking out.
    cairo_new_path(cr);
    appendPath(cr, shape);
    // A radius of half a point or less gets a plain fill with no falloff.
    if (radius <= 0.5) {
        setColor(cr, color);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    // Rings of widening strokes, each faint, stack up to a falloff that is darkest at the edge.
    const int rings = std::clamp(static_cast<int>(std::ceil(radius)), 2, 12);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Strokes are centred on the outline, so a width of 2r reaches r outside it. With radius 6
    // there are six rings of widths 12, 10 and so on down to 2, each at one seventh of the alpha.
    // A point just outside the edge gets all six; one near 6 points out gets only the widest.
    for (int i = rings; i >= 1; --i) {
        cairo_set_line_width(cr, 2.0 * radius * i / rings);
        setColor(cr, color, 1.0 / (rings + 1));
        cairo_stroke_preserve(cr);
    }
    // The interior gets twice one ring's share, here two sevenths of the color's alpha.
    setColor(cr, color, 1.0 / (rings + 1) * 2);
    cairo_fill(cr);
    cairo_restore(cr);
}

void setDash(cairo_t* cr, const std::vector<CGFloat>& lengths, CGFloat phase)
{
    if (lengths.empty()) {
        // An empty list turns dashing off.
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    std::vector<double> dashes(lengths.begin(), lengths.end());
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), phase);
}

}  // namespace pravix::desktop::cairodraw
