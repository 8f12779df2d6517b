#pragma once

#include "Platform/UIKit/UIImageView.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// An image view whose layer look the storyboard sets by name (every layer style key, corners
// rounded at once). Main queue only.
class BaseImageView : public LayerStyled<platform::uikit::UIImageView> {
public:
    using LayerStyled::LayerStyled;
};

}  // namespace pravix
