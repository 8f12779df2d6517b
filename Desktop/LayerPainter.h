#pragma once

#include "Platform/QuartzCore/CALayer.h"

#include <cairo.h>

namespace pravix::desktop {

// The bounds and corner radius a layer is painted with: its own, or those an animation shows it
// with on its way.
struct LayerOutline {
    platform::quartzcore::CGRect bounds;
    double cornerRadius = 0;

    static LayerOutline of(const platform::quartzcore::CALayer& layer) { return {layer.bounds(), layer.cornerRadius()}; }
};

// Paints what a layer itself shows, in the layer's bounds space (its bounds origin at the top
// left of its frame): the drop shadow, the background with rounded corners, the content of shape
// and gradient layers, and the border, which lies above everything else of the layer. A mask cuts
// what the layer and its sublayers paint by the alpha of its own pixels; a clip restricts what
// follows to the layer's rounded bounds.
class LayerPainter {
public:
    static void paintShadow(cairo_t* cr, const platform::quartzcore::CALayer& layer)
    {
        paintShadow(cr, layer, LayerOutline::of(layer));
    }
    static void paintShadow(cairo_t* cr, const platform::quartzcore::CALayer& layer, const LayerOutline& outline);
    static void paintBackground(cairo_t* cr, const platform::quartzcore::CALayer& layer)
    {
        paintBackground(cr, layer, LayerOutline::of(layer));
    }
    static void paintBackground(cairo_t* cr, const platform::quartzcore::CALayer& layer, const LayerOutline& outline);
    // Shape and gradient layers; plain layers have no content of their own.
    static void paintContent(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void paintBorder(cairo_t* cr, const platform::quartzcore::CALayer& layer)
    {
        paintBorder(cr, layer, LayerOutline::of(layer));
    }
    static void paintBorder(cairo_t* cr, const platform::quartzcore::CALayer& layer, const LayerOutline& outline);

    // With a mask, everything painted between beginMask and endMask is collected and then shown
    // through the mask: what the mask layer paints at its frame (its background and its gradient or
    // shape), of which only the alpha counts. beginMask answers whether it started collecting; pair
    // each true answer with one endMask.
    static bool beginMask(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void endMask(cairo_t* cr, const platform::quartzcore::CALayer& layer);
    static void clipToBounds(cairo_t* cr, const platform::quartzcore::CALayer& layer)
    {
        clipToBounds(cr, layer, LayerOutline::of(layer));
    }
    static void clipToBounds(cairo_t* cr, const platform::quartzcore::CALayer& layer, const LayerOutline& outline);
};

}  // namespace pravix::desktop
