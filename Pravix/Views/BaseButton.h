#pragma once

#include <optional>

#include "Platform/UIKit/UIButton.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// A button whose layer look the storyboard sets by name (every layer style key, corners rounded at
// once). Main queue only.
class BaseButton : public LayerStyled<platform::uikit::UIButton> {
public:
    using LayerStyled::LayerStyled;

    // For a cell that holds the button; the app itself neither sets nor reads it.
    std::optional<platform::uikit::IndexPath> indexPath;
};

}  // namespace pravix
