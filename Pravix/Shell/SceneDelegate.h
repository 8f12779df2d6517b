#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace pravix {

// The window scene's delegate: builds the window and the running variant's root screen.
class SceneDelegate : public platform::uikit::UIWindowSceneDelegate {
public:
    // The window it made; it keeps the window alive.
    std::shared_ptr<platform::uikit::UIWindow> window;

    void sceneWillConnectToSessionOptions(const std::shared_ptr<platform::uikit::UIScene>& scene,
                                          const platform::uikit::UISceneSession& session,
                                          const platform::uikit::UISceneConnectionOptions& options) override;

    // Instantiates the root controller of the running variant from the storyboard "Main" and
    // installs it, inside a navigation controller with a hidden bar, in `window`.
    void setupRootViewController();
    // What setupRootViewController installs, made anew.
    static std::shared_ptr<platform::uikit::UIViewController> makeRootViewController();
    // The root that replaces the app's screens when the interface language changes: the
    // storyboard's initial screen where that is the variant's launch scene, else the launch root
    // (so a variant keeps its tabs). Null without the storyboard "Main".
    static std::shared_ptr<platform::uikit::UIViewController> makeRootAfterLanguageChange();

    // "tabBarVC" for the recipe variant, "tabBarVC2" for the photo-enhancer variant, "HomeWVC"
    // for every other base bundle identifier.
    static std::string rootSceneIdentifier(const std::string& baseBundleIdentifier);
};

}  // namespace pravix
