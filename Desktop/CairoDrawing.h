#pragma once

#include "Platform/QuartzCore/CGPath.h"
#include "Platform/QuartzCore/Color.h"
#include "Platform/QuartzCore/Geometry.h"

#include <cairo.h>

#include <vector>

// Small cairo helpers shared by the painters. Coordinates are points with y growing downwards,
// as in the UI model.
namespace pravix::desktop::cairodraw {

using platform::quartzcore::CGFloat;
using platform::quartzcore::CGPath;
using platform::quartzcore::CGRect;
using platform::quartzcore::Color;

void setColor(cairo_t* cr, const Color& color, double extraAlpha = 1.0);
// A rectangle whose corners are rounded by `radius` (clamped to half the shorter side).
void roundedRect(cairo_t* cr, const CGRect& rect, CGFloat radius);
// Replays a recorded path as the current cairo path (appending to it).
void appendPath(cairo_t* cr, const CGPath& path);
// A soft shadow of the current path's shape: the path filled with `color` and blurred by about
// `radius` (concentric strokes of falling alpha; good enough for the drop shadows of the UI).
void softShadow(cairo_t* cr, const CGPath& shape, const Color& color, CGFloat radius);
void setDash(cairo_t* cr, const std::vector<CGFloat>& lengths, CGFloat phase);

}  // namespace pravix::desktop::cairodraw
