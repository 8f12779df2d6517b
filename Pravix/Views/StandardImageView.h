#pragma once

#include "Platform/UIKit/UIImageView.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// The storyboard's second name for a layer-styled image view; it behaves as BaseImageView does.
class StandardImageView : public LayerStyled<platform::uikit::UIImageView> {
public:
    using LayerStyled::LayerStyled;
};

}  // namespace pravix
