#pragma once

#include "Platform/UIKit/UIWindow.h"

#include <memory>
#include <vector>

namespace pravix::desktop {

// The UI model's windows that are on screen (made visible), in the order their scenes know them;
// a key window made outside any scene comes last.
std::vector<std::shared_ptr<platform::uikit::UIWindow>> visibleModelWindows();

}  // namespace pravix::desktop
