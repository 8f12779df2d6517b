#pragma once

#include "Platform/QuartzCore/CALayer.h"

#include <cairo.h>

namespace pravix::desktop {

// Paints what a layer itself shows, in the layer's bounds space (its bounds origin at the top
// left of its frame): the drop shadow, the background with rounded corners, the content of shape
// and gradient layers, and the border, which lies above everything else of the layer. Clips
// restrict what follows to the layer's mask or rounded bounds.
class LayerPainter {
public:
    static void paintShadow(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void paintBackground(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    // Shape and gradient layers; plain layers have no content of their own.
    static void paintContent(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void paintBorder(cairo_t* cr, const platform::quartzcore::CALayer& layer);

    static void clipToMask(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void clipToBounds(cairo_t* cr, const platform::quartzcore::CALayer& layer);
};

}  // namespace pravix::desktop
