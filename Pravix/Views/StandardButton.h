#pragma once

#include <optional>

#include "Platform/UIKit/UIButton.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// The storyboard's second name for a layer-styled button; it behaves as BaseButton does.
class StandardButton : public LayerStyled<platform::uikit::UIButton> {
public:
    using LayerStyled::LayerStyled;

    // For a cell that holds the button; the app itself neither sets nor reads it.
    std::optional<platform::uikit::IndexPath> indexPath;
};

}  // namespace pravix
