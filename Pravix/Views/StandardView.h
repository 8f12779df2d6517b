#pragma once

#include "Platform/UIKit/UIView.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// A plain view whose layer look (corners, border, shadow) the storyboard sets by name. Unlike the
// kit's other classes it applies `roundCorners` in a block queued on the main queue, so during
// loading the half-width radius is taken after every attribute is in; the block then lays the view
// out again. Main queue only.
class StandardView : public LayerStyled<platform::uikit::UIView, allLayerStyleKeys, CornerStep::queued> {
public:
    using LayerStyled::LayerStyled;
};

}  // namespace pravix
