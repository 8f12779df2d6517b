#pragma once

#include "Desktop/PaintContext.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace pravix::desktop {

// Paints what a view class shows above its layer's background, in the view's bounds space:
// label text, button titles and images, image views, switches, spinners, text fields and text
// views, a selected cell's highlight, and whatever the view records in its own drawRect.
class ViewContentPainter {
public:
    static void paint(PaintContext& context, platform::uikit::UIView& view);

    // The image placed in `box` as `mode` places it.
    static void drawImage(PaintContext& context, const platform::uikit::UIImage& image,
        const platform::uikit::CGRect& box, platform::uikit::UIViewContentMode mode);
};

}  // namespace pravix::desktop
