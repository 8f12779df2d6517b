#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace platform::uikit {

class UIApplication;
class UIWindow;

using LaunchOptions = std::map<std::string, std::string>;

// Names follow the selectors: application:didFinishLaunchingWithOptions: ->
// applicationDidFinishLaunchingWithOptions.
class UIApplicationDelegate : public UIResponder {
public:
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const LaunchOptions& options);
};

// The application object. Main queue only.
class UIApplication : public UIResponder {
public:
    using SceneDelegateFactory = std::function<std::shared_ptr<UIWindowSceneDelegate>()>;

    // The text of the system's settings URL for this app.
    static constexpr const char* openSettingsURLString = "app-settings:";

    static UIApplication& shared();

    // The launch, in the platform's order: the delegate's didFinishLaunching, then one window
    // scene connects (a new scene delegate from the factory, sceneWillConnectToSessionOptions),
    // then the scene comes to the foreground and becomes active. Returns didFinishLaunching's
    // answer. The run loop is the caller's (the desktop host, or a test draining the main queue).
    bool launch(std::shared_ptr<UIApplicationDelegate> delegate, SceneDelegateFactory sceneDelegateFactory,
                const LaunchOptions& options = {});

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const { return scenes_; }
    // The key window of the first connected window scene that has one, else the last window made
    // key outside a scene.
    std::shared_ptr<UIWindow> keyWindow() const;

    // Opening URLs (settings, the store, the browser). Headless: every URL can be opened and is
    // recorded in openedURLs; the desktop host installs real handlers.
    bool canOpenURL(const std::string& url) const;
    void openURL(const std::string& url, std::function<void(bool)> completion = nullptr);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setURLHandlers(std::function<bool(const std::string&)> canOpen,
                        std::function<bool(const std::string&)> open);

    // Whether the app is registered for remote notifications. Nothing registers in the headless
    // model; the desktop host or a test may set it.
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }
    void setRegisteredForRemoteNotifications(bool registered) { registeredForRemoteNotifications_ = registered; }

    // Back to a fresh process: the windows of its scenes lose their roots (and the screens
    // presented over them), then no delegate, no scenes, no key window, default URL handling.
    // A window made outside any scene stays as its maker left it. For tests.
    void reset();

private:
    friend class UIWindow;
    UIApplication() = default;
    void setKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<UIScene>> scenes_;
    std::weak_ptr<UIWindow> keyWindow_;
    std::vector<std::string> openedURLs_;
    std::function<bool(const std::string&)> canOpen_;
    std::function<bool(const std::string&)> open_;
    bool registeredForRemoteNotifications_ = false;
};

// The program entry's call: launches the application, then runs `runLoop` (the desktop host's
// main loop) and returns its status; without a run loop it returns 0 after the launch.
int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate,
                      UIApplication::SceneDelegateFactory sceneDelegateFactory, std::function<int()> runLoop = nullptr);

}  // namespace platform::uikit
