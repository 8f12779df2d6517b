/*
 * Turns a layer's appearance properties into cairo drawing: shadow, background, gradient or shape
 * content, border, mask and clip, each in the layer's bounds space and in the order the caller
 * chooses. Each painter returns early when its colour is missing or fully transparent or its width
 * is not positive, so the caller can call all of them for every layer. The outline argument lets
 * an animation supply bounds and a corner radius in place of the layer's own. Masking uses two
 * cairo groups: beginMask pushes one to collect content, and endMask draws the mask layer's alpha
 * into a second and composites the first through it.
 */
#include "Desktop/LayerPainter.h"

#include "Desktop/CairoDrawing.h"
#include "Platform/QuartzCore/CAGradientLayer.h"
#include "Platform/QuartzCore/CAShapeLayer.h"

#include <algorithm>

namespace pravix::desktop {

namespace qc = platform::quartzcore;

namespace {

void paintGradient(cairo_t* cr, const qc::CAGradientLayer& layer)
{
    const auto& colors = layer.colors();
    if (colors.empty()) {
        return;
    }
    const qc::CGRect bounds = layer.bounds();
    const auto start = layer.startPoint();
    const auto end = layer.endPoint();
    // Start and end points are unit coordinates of the bounds: (0.5, 0) to (0.5, 1) over bounds
    // 0,0,100,40 runs from (50, 0) to (50, 40).
    cairo_pattern_t* pattern = cairo_pattern_create_linear(bounds.minX() + start.x * bounds.width(),
        bounds.minY() + start.y * bounds.height(), bounds.minX() + end.x * bounds.width(),
        bounds.minY() + end.y * bounds.height());
    const auto& locations = layer.locations();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Without locations, stops are evenly spaced: three colours sit at 0, 0.5 and 1, and a
        // single colour sits at 0.
        double offset = colors.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        // Locations replace the even spacing index by index, clamped to [0, 1]; colours beyond a
        // shorter list keep their even spacing.
        if (locations && i < locations->size()) {
            offset = std::clamp((*locations)[i], 0.0, 1.0);
        }
        const auto& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha);
    }
    cairo_save(cr);
    // Only masksToBounds rounds the gradient's corners; otherwise it fills the full rectangle even
    // when the layer has a corner radius.
    if (layer.masksToBounds()) {
        cairodraw::roundedRect(cr, bounds, layer.cornerRadius());
    } else {
        cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    }
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void paintShape(cairo_t* cr, const qc::CAShapeLayer& layer)
{
    const auto& path = layer.path();
    if (!path || path->isEmpty()) {
        return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairodraw::appendPath(cr, *path);
    // Fill and stroke use the _preserve variants so one path serves both; cairo_save does not save
    // the path, so the final cairo_new_path is needed to keep it out of the caller's next drawing.
    if (const auto fill = layer.fillColor(); fill && fill->alpha > 0) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairodraw::setColor(cr, *fill);
        cairo_fill_preserve(cr);
    }
    // A stroke needs a visible colour and a positive line width.
    if (const auto stroke = layer.strokeColor(); stroke && stroke->alpha > 0 && layer.lineWidth() > 0) {
        cairo_set_line_width(cr, layer.lineWidth());
        cairodraw::setDash(cr, layer.lineDashPattern(), layer.lineDashPhase());
        cairodraw::setColor(cr, *stroke);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace

void LayerPainter::paintShadow(cairo_t* cr, const qc::CALayer& layer, const LayerOutline& outline)
{
    const auto color = layer.shadowColor();
    if (!color || layer.shadowOpacity() <= 0) {
        return;
    }
    // Without a shadow path the platform shadows the layer's visible pixels; the opaque body of
    // the layer (its background or border) stands in for them.
    qc::CGPath shape;
    if (layer.shadowPath()) {
        shape = *layer.shadowPath();
    } else if ((layer.backgroundColor() && layer.backgroundColor()->alpha > 0) || layer.borderWidth() > 0) {
        shape = qc::CGPath::roundedRect(outline.bounds, outline.cornerRadius);
    } else {
        return;
    }
    cairo_save(cr);
    // The offset moves the whole shadow, and shadowOpacity scales the colour's alpha: alpha 0.5
    // with shadowOpacity 0.4 gives 0.2.
    cairo_translate(cr, layer.shadowOffset().width, layer.shadowOffset().height);
    cairodraw::softShadow(cr, shape, color->withAlpha(color->alpha * layer.shadowOpacity()), layer.shadowRadius());
    cairo_restore(cr);
}

void LayerPainter::paintBackground(cairo_t* cr, const qc::CALayer& layer, const LayerOutline& outline)
{
    const auto color = layer.backgroundColor();
    if (!color || color->alpha <= 0) {
        return;
    }
    cairodraw::roundedRect(cr, outline.bounds, outline.cornerRadius);
    cairodraw::setColor(cr, *color);
    cairo_fill(cr);
}

void LayerPainter::paintContent(cairo_t* cr, const qc::CALayer& layer)
{
    if (const auto* gradient = dynamic_cast<const qc::CAGradientLayer*>(&layer)) {
        paintGradient(cr, *gradient);
    } else if (const auto* shape = dynamic_cast<const qc::CAShapeLayer*>(&layer)) {
        paintShape(cr, *shape);
    }
}

void LayerPainter::paintBorder(cairo_t* cr, const qc::CALayer& layer, const LayerOutline& outline)
{
    const auto color = layer.borderColor();
    const double width = layer.borderWidth();
    if (!color || color->alpha <= 0 || width <= 0) {
        return;
    }
    // The border lies inside the bounds, its outer edge following the rounded corners.
    const qc::CGRect inner = outline.bounds.insetBy(width / 2, width / 2);
    cairodraw::roundedRect(cr, inner, std::max(0.0, outline.cornerRadius - width / 2));
    cairo_set_line_width(cr, width);
    cairodraw::setColor(cr, *color);
    cairo_stroke(cr);
}

bool LayerPainter::beginMask(cairo_t* cr, const qc::CALayer& layer)
{
    if (!layer.mask()) {
        return false;
    }
    cairo_push_group(cr);
    return true;
}

void LayerPainter::endMask(cairo_t* cr, const qc::CALayer& layer)
{
    // Pops the group pushed by beginMask, so every group pushed after beginMask must already be
    // popped when this runs.
    cairo_pattern_t* content = cairo_pop_group(cr);
    const auto mask = layer.mask();
    // Only the mask's background and content count; its sublayers, border and shadow are not
    // drawn. A hidden or missing mask leaves this group fully transparent, which hides the
    // collected content completely.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    if (mask && !mask->isHidden()) {
        const qc::CGRect frame = mask->frame();
        cairo_save(cr);
        // Moves from the masked layer's bounds space into the mask's, the same way a sublayer is
        // placed: frame origin minus the mask's bounds origin.
        cairo_translate(cr, frame.minX() - mask->bounds().minX(), frame.minY() - mask->bounds().minY());
        paintBackground(cr, *mask);
        paintContent(cr, *mask);
        cairo_restore(cr);
    }
    cairo_pattern_t* alpha = cairo_pop_group(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, alpha);
    cairo_pattern_destroy(alpha);
    cairo_pattern_destroy(content);
}

void LayerPainter::clipToBounds(cairo_t* cr, const qc::CALayer&, const LayerOutline& outline)
{
    cairodraw::roundedRect(cr, outline.bounds, outline.cornerRadius);
    // No cairo_save is done here, so the clip lasts until a cairo_restore by the caller.
    cairo_clip(cr);
}

}  // namespace pravix::desktop
