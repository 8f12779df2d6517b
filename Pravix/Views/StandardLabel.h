#pragma once

#include "Platform/UIKit/UILabel.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// A label with corners and a border set by name: `cornerRadius`, `borderWidth`, `borderColor` and
// `roundCorners` (applied at once), and no shadow keys. Main queue only.
class StandardLabel : public LayerStyled<platform::uikit::UILabel, outlineLayerStyleKeys> {
public:
    using LayerStyled::LayerStyled;
};

}  // namespace pravix
