/*
 * Collects every window of each connected window scene in scene order, adds the application's key
 * window when no scene lists it, and then removes hidden windows.
 */
#include "Desktop/ModelWindows.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindowScene.h"

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;

std::vector<std::shared_ptr<uikit::UIWindow>> visibleModelWindows()
{
    std::vector<std::shared_ptr<uikit::UIWindow>> windows;
    auto& application = uikit::UIApplication::shared();
    for (const auto& scene : application.connectedScenes()) {
        if (const auto windowScene = std::dynamic_pointer_cast<uikit::UIWindowScene>(scene)) {
            for (auto& window : windowScene->windows()) {
                windows.push_back(std::move(window));
            }
        }
    }
    // The key window is compared by pointer identity, so a key window already found in a scene is
    // not listed twice.
    if (auto key = application.keyWindow(); key && std::find(windows.begin(), windows.end(), key) == windows.end()) {
        windows.push_back(std::move(key));
    }
    // Filtering last also drops a hidden key window that was added above.
    std::erase_if(windows, [](const auto& window) { return window->isHidden(); });
    return windows;
}

}  // namespace pravix::desktop
