/*
 * Holds the process-wide application object and drives launch: the delegate's launch callback,
 * then a newly made window scene with its delegate connected, then activation. It also keeps the
 * connected scenes and a key-window fallback, routes URL opening through optional handlers while
 * recording each request, and reset() tears this state down for tests. UIApplicationMain runs
 * launch before the host's loop.
 */
#include "Platform/UIKit/UIApplication.h"

#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform::uikit {

bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                                     const LaunchOptions& options) {
    (void)application;
    (void)options;
    return true;
}

UIApplication& UIApplication::shared() {
    // Held by a shared_ptr so that it can stand in the responder chain like every responder.
    static const std::shared_ptr<UIApplication> application(new UIApplication());
    return *application;
}

bool UIApplication::launch(std::shared_ptr<UIApplicationDelegate> delegate, SceneDelegateFactory sceneDelegateFactory,
                           const LaunchOptions& options) {
    delegate_ = std::move(delegate);
    // With no delegate the launch counts as successful.
    const bool launched = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(*this, options) : true;

    // Session names number scenes from one: the first launch gives "scene-1", a second launch
    // without reset gives "scene-2".
    auto scene = std::make_shared<UIWindowScene>(
        UISceneSession{"scene-" + std::to_string(scenes_.size() + 1), "UIWindowSceneSessionRoleApplication"});
    scenes_.push_back(scene);
    if (sceneDelegateFactory) scene->setDelegate(sceneDelegateFactory());
    // The delegate is read back from the scene; when there is none the connect callback is
    // skipped, but the scene is still activated.
    if (const auto sceneDelegate = scene->delegate()) {
        sceneDelegate->sceneWillConnectToSessionOptions(scene, scene->session(), UISceneConnectionOptions{});
    }
    scene->setActivationState(UISceneActivationState::ForegroundActive);
    return launched;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    for (const auto& scene : scenes_) {
        // Scenes that are not window scenes are skipped, and any scene's key window wins over the
        // one kept in keyWindow_.
        if (const auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene)) {
            if (auto window = windowScene->keyWindow()) return window;
        }
    }
    return keyWindow_.lock();
}

bool UIApplication::canOpenURL(const std::string& url) const {
    if (canOpen_) return canOpen_(url);
    // Without a handler any non-empty URL counts as openable.
    return !url.empty();
}

void UIApplication::openURL(const std::string& url, std::function<void(bool)> completion) {
    // The URL is recorded before the handler runs, so a failed open still appears in openedURLs.
    openedURLs_.push_back(url);
    const bool opened = open_ ? open_(url) : !url.empty();
    if (completion) completion(opened);
}

void UIApplication::setURLHandlers(std::function<bool(const std::string&)> canOpen,
                                   std::function<bool(const std::string&)> open) {
    canOpen_ = std::move(canOpen);
    open_ = std::move(open);
}

void UIApplication::reset() {
    // The windows give up their roots, and with them every presented screen: a screen and the
    // alert it presents (whose action holds the screen) would otherwise keep each other alive.
    const auto scenes = scenes_;
    for (const auto& scene : scenes) {
        if (const auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene)) {
            for (const auto& window : windowScene->windows()) window->setRootViewController(nullptr);
        }
    }
    delegate_.reset();
    scenes_.clear();
    keyWindow_.reset();
    openedURLs_.clear();
    canOpen_ = nullptr;
    open_ = nullptr;
    registeredForRemoteNotifications_ = false;
}

int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate,
                      UIApplication::SceneDelegateFactory sceneDelegateFactory, std::function<int()> runLoop) {
    (void)argc;
    (void)argv;
    UIApplication::shared().launch(std::move(delegate), std::move(sceneDelegateFactory));
    return runLoop ? runLoop() : 0;
}

}  // namespace platform::uikit
