#pragma once

#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIKitTypes.h"

#include <cairo.h>

#include <string>

namespace pravix::desktop {

// How a piece of text is set: the UI model's font, colour, alignment and line limit.
struct TextStyle {
    platform::uikit::UIFont font;
    platform::uikit::Color color{0, 0, 0, 1};
    platform::uikit::NSTextAlignment alignment = platform::uikit::NSTextAlignment::Natural;
    int maxLines = 1;  // 0: as many as fit
    bool centreVertically = true;
    // Set in a view that lays out right to left: natural alignment is the right edge there.
    bool rightToLeft = false;
};

// Text with pango: the model's fonts become pango descriptions (the "System" family is the
// desktop's sans-serif face), sized in points as the model lays out in points.
class TextPainter {
public:
    // Draws `text` inside `rect`, wrapping at its width and cutting with an ellipsis at the line
    // limit or the rect's height.
    static void draw(cairo_t* cr, const std::string& text, const platform::uikit::CGRect& rect, const TextStyle& style);
    // The size the text takes when wrapped at `maxWidth` (no wrapping when <= 0).
    static platform::uikit::CGSize measure(const std::string& text, const TextStyle& style,
        platform::uikit::CGFloat maxWidth);
    // How many characters of `text` no installed font has a glyph for (drawn as boxes).
    static int missingGlyphs(const std::string& text, const TextStyle& style);
};

}  // namespace pravix::desktop
