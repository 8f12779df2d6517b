/*
 * Turns a string and a TextStyle into a pango layout, then either draws it into a cairo rect,
 * measures its pixel size or counts the characters no font could render. All three go through
 * makeLayout, which maps the style's family, weight, size, wrap width and alignment. draw and
 * measure then add the line limit and the ellipsis. Measuring and glyph counting share one small
 * image context, so they need no surface from the caller.
 */
#include "Desktop/TextPainter.h"

#include "Desktop/CairoDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;

namespace {

PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double maxWidth)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    const std::string& family = style.font.familyName;
    // An empty family or the model's "System" name becomes pango's generic Sans family; any other
    // name is passed on unchanged.
    pango_font_description_set_family(font, family.empty() || family == "System" ? "Sans" : family.c_str());
    pango_font_description_set_weight(font, style.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The size is absolute in device units, so 17 points becomes 17 * PANGO_SCALE; sizes below 1
    // are raised to 1.
    pango_font_description_set_absolute_size(font, std::max(1.0, style.font.pointSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    // Wrapping is on only for a positive width; missingGlyphs passes 0, so its text is set on
    // unbroken lines.
    if (maxWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    switch (style.alignment) {
    case uikit::NSTextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case uikit::NSTextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case uikit::NSTextAlignment::Justified:
        pango_layout_set_justify(layout, TRUE);
        break;
    case uikit::NSTextAlignment::Left:
    case uikit::NSTextAlignment::Natural:
        pango_layout_set_auto_dir(layout, TRUE);
        // In a right-to-left view, Latin text gets a left-to-right direction, so ALIGN_RIGHT puts
        // it at the right edge. Arabic or Hebrew text gets a right-to-left direction, where
        // ALIGN_LEFT already means the right edge.
        if (style.rightToLeft && style.alignment == uikit::NSTextAlignment::Natural) {
            // Pango reads left and right from the paragraph's own direction (its first strong
            // letter): text written right to left is already set from the right edge.
            const bool textRightToLeft = pango_layout_get_direction(layout, 0) == PANGO_DIRECTION_RTL;
            pango_layout_set_alignment(layout, textRightToLeft ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT);
        }
        break;
    }
    return layout;
}

// Pango needs a cairo context for its font options even when nothing is drawn.
cairo_t* measuringContext()
{
    // Created once on first use and kept for the life of the process; every measure and
    // missingGlyphs call draws its font options from this one context.
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* context = cairo_create(surface);
    return context;
}

}  // namespace

void TextPainter::draw(cairo_t* cr, const std::string& text, const uikit::CGRect& rect, const TextStyle& style)
{
    // An empty string draws nothing, and a zero-sized rect would hand pango a zero or negative
    // width or height.
    if (text.empty() || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    PangoLayout* layout = makeLayout(cr, text, style, rect.width());
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // A negative height is a line count for pango; a positive one is a height in pango units.
    if (style.maxLines > 0) {
        // A maxLines of 2 becomes height -2: at most two lines, with the last one ending in an
        // ellipsis when more text follows. With maxLines 0, the rect's height limits the lines
        // instead.
        pango_layout_set_height(layout, -style.maxLines);
    } else {
        pango_layout_set_height(layout, static_cast<int>(rect.height() * PANGO_SCALE));
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // Centres on the laid-out pixel height: a 20-high block in a 44-high rect starts 12 below the
    // top. Taller text gets a negative offset and is cut by the clip.
    const double y = style.centreVertically ? rect.minY() + (rect.height() - height) / 2 : rect.minY();
    // The save and restore keep the clip and the colour from reaching the caller's later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    cairodraw::setColor(cr, style.color);
    cairo_move_to(cr, rect.minX(), y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

uikit::CGSize TextPainter::measure(const std::string& text, const TextStyle& style, uikit::CGFloat maxWidth)
{
    PangoLayout* layout = makeLayout(measuringContext(), text, style, maxWidth);
    // Without a line limit, the measured height covers the whole wrapped text; draw, by contrast,
    // also cuts at the rect's height.
    if (style.maxLines > 0) {
        pango_layout_set_height(layout, -style.maxLines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return {static_cast<double>(width), static_cast<double>(height)};
}

int TextPainter::missingGlyphs(const std::string& text, const TextStyle& style)
{
    PangoLayout* layout = makeLayout(measuringContext(), text, style, 0);
    // Counted on the unwrapped layout, so the result does not depend on any width.
    const int missing = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return missing;
}

}  // namespace pravix::desktop
