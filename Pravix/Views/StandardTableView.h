#pragma once

#include "Platform/UIKit/UITableView.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// A table whose layer look the storyboard sets by name (every layer style key, corners rounded at
// once). Main queue only.
class StandardTableView : public LayerStyled<platform::uikit::UITableView> {
public:
    using LayerStyled::LayerStyled;
};

}  // namespace pravix
