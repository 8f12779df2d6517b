#include "Pravix/Shell/SceneDelegate.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace uikit = platform::uikit;

std::string SceneDelegate::rootSceneIdentifier(const std::string& baseBundleIdentifier) {
    return variants::choice(baseBundleIdentifier, {{variants::halbrin, "tabBarVC"}, {variants::nivomar, "tabBarVC2"}},
                            "HomeWVC");
}

void SceneDelegate::sceneWillConnectToSessionOptions(const std::shared_ptr<uikit::UIScene>& scene,
                                                     const uikit::UISceneSession& /*session*/,
                                                     const uikit::UISceneConnectionOptions& /*options*/) {
    const auto windowScene = std::dynamic_pointer_cast<uikit::UIWindowScene>(scene);
    if (!windowScene) {
        return;
    }
    window = std::make_shared<uikit::UIWindow>(windowScene);
    setupRootViewController();
    window->makeKeyAndVisible();
    if (const auto app = std::dynamic_pointer_cast<AppDelegate>(uikit::UIApplication::shared().delegate())) {
        app->window = window;
    }
    window->setOverrideUserInterfaceStyle(uikit::UIUserInterfaceStyle::Light);
}

void SceneDelegate::setupRootViewController() { window->setRootViewController(makeRootViewController()); }

std::shared_ptr<uikit::UIViewController> SceneDelegate::makeRootViewController() {
    const auto storyboard =
        uikit::Storyboard::open(platform::foundation::Bundle::main().resourcesDirectory() / "Main.storyboard");
    std::shared_ptr<uikit::UIViewController> root;
    if (storyboard) {
        root = storyboard->instantiateViewController(rootSceneIdentifier(mainBaseBundleIdentifier()));
    }
    // A storyboard without the scene has already said so on the console; an empty screen keeps
    // the app up instead of stopping it.
    if (!root) {
        root = std::make_shared<uikit::UIViewController>();
    }
    auto navigation = std::make_shared<uikit::UINavigationController>(root);
    navigation->setNavigationBarHidden(true, false);
    return navigation;
}

std::shared_ptr<uikit::UIViewController> SceneDelegate::makeRootAfterLanguageChange() {
    const auto storyboard = uikit::Storyboard::named("Main");
    if (!storyboard) return nullptr;
    // The storyboard's first screen is the launch root of the variants without tabs only; a
    // variant with tabs would lose them to it, so it gets its launch root again.
    if (storyboard->initialViewControllerIdentifier() == rootSceneIdentifier(mainBaseBundleIdentifier())) {
        return storyboard->instantiateInitialViewController();
    }
    return makeRootViewController();
}

}  // namespace pravix
