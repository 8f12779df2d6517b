#pragma once

#include <memory>

#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace pravix::test {

// A scene delegate for UIApplication::launch in tests: the connecting scene gets a key, visible
// window whose root is an empty screen.
class KeyWindowMaker : public platform::uikit::UIWindowSceneDelegate {
public:
    void sceneWillConnectToSessionOptions(const std::shared_ptr<platform::uikit::UIScene>& scene,
                                          const platform::uikit::UISceneSession&,
                                          const platform::uikit::UISceneConnectionOptions&) override {
        window = std::make_shared<platform::uikit::UIWindow>(
            std::dynamic_pointer_cast<platform::uikit::UIWindowScene>(scene));
        window->setRootViewController(std::make_shared<platform::uikit::UIViewController>());
        window->makeKeyAndVisible();
    }

    std::shared_ptr<platform::uikit::UIWindow> window;
};

}  // namespace pravix::test
