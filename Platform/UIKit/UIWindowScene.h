#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIResponder.h"

namespace platform::uikit {

class UIScene;
class UIWindow;

enum class UISceneActivationState { Unattached, ForegroundActive, ForegroundInactive, Background };

struct UISceneSession {
    std::string persistentIdentifier;
    std::string role = "UIWindowSceneSessionRoleApplication";
};

struct UISceneConnectionOptions {};

// The delegate of a scene (the scene holds it strongly). Names follow the selectors:
// scene:willConnectToSession:options: -> sceneWillConnectToSessionOptions.
class UIWindowSceneDelegate : public UIResponder {
public:
    virtual void sceneWillConnectToSessionOptions(const std::shared_ptr<UIScene>& scene, const UISceneSession& session,
                                                  const UISceneConnectionOptions& options);
    virtual void sceneDidDisconnect(const std::shared_ptr<UIScene>& scene);
    virtual void sceneDidBecomeActive(const std::shared_ptr<UIScene>& scene);
    virtual void sceneWillResignActive(const std::shared_ptr<UIScene>& scene);
    virtual void sceneWillEnterForeground(const std::shared_ptr<UIScene>& scene);
    virtual void sceneDidEnterBackground(const std::shared_ptr<UIScene>& scene);
};

class UIScene : public UIResponder {
public:
    explicit UIScene(UISceneSession session) : session_(std::move(session)) {}

    const UISceneSession& session() const { return session_; }
    UISceneActivationState activationState() const { return state_; }
    std::shared_ptr<UIWindowSceneDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIWindowSceneDelegate> delegate) { delegate_ = std::move(delegate); }

    // Moves the scene to `state`, telling the delegate along the way as the platform does
    // (willEnterForeground, didBecomeActive, willResignActive, didEnterBackground).
    void setActivationState(UISceneActivationState state);

private:
    UISceneSession session_;
    UISceneActivationState state_ = UISceneActivationState::Unattached;
    std::shared_ptr<UIWindowSceneDelegate> delegate_;
};

// A scene with windows. It knows its windows weakly; whoever made a window keeps it.
class UIWindowScene : public UIScene {
public:
    using UIScene::UIScene;

    std::vector<std::shared_ptr<UIWindow>> windows() const;
    std::shared_ptr<UIWindow> keyWindow() const;

private:
    friend class UIWindow;
    void addWindow(const std::shared_ptr<UIWindow>& window);
    void setKeyWindow(const std::shared_ptr<UIWindow>& window);

    std::vector<std::weak_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
};

}  // namespace platform::uikit
