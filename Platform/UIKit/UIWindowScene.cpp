/*
 * Runs a scene's activation changes and keeps a window scene's list of windows. The default
 * delegate callbacks do nothing, so a delegate overrides only the events it cares about.
 * setActivationState moves the state one rung at a time and tells the delegate at each step, with
 * "will" callbacks before the state changes and "did" callbacks after it. A window scene holds its
 * windows and its key window only weakly. addWindow drops dead entries and ignores a window it
 * already lists.
 */
#include "Platform/UIKit/UIWindowScene.h"

#include <algorithm>

#include "Platform/UIKit/UIWindow.h"

namespace platform::uikit {

void UIWindowSceneDelegate::sceneWillConnectToSessionOptions(const std::shared_ptr<UIScene>& scene,
                                                             const UISceneSession& session,
                                                             const UISceneConnectionOptions& options) {
    (void)scene;
    (void)session;
    (void)options;
}
void UIWindowSceneDelegate::sceneDidDisconnect(const std::shared_ptr<UIScene>& scene) { (void)scene; }
void UIWindowSceneDelegate::sceneDidBecomeActive(const std::shared_ptr<UIScene>& scene) { (void)scene; }
void UIWindowSceneDelegate::sceneWillResignActive(const std::shared_ptr<UIScene>& scene) { (void)scene; }
void UIWindowSceneDelegate::sceneWillEnterForeground(const std::shared_ptr<UIScene>& scene) { (void)scene; }
void UIWindowSceneDelegate::sceneDidEnterBackground(const std::shared_ptr<UIScene>& scene) { (void)scene; }

void UIScene::setActivationState(UISceneActivationState target) {
    // The delegate is handed the scene as a shared pointer, so the scene must already be owned by
    // one when this runs.
    const auto self = std::static_pointer_cast<UIScene>(shared_from_this());
    // Walk the platform's ladder one step at a time: background <-> inactive <-> active.
    auto rank = [](UISceneActivationState s) {
        // Unattached ranks with Background, so from Unattached, asking for ForegroundActive calls
        // sceneWillEnterForeground first and then sceneDidBecomeActive.
        switch (s) {
            case UISceneActivationState::ForegroundActive: return 2;
            case UISceneActivationState::ForegroundInactive: return 1;
            default: return 0;
        }
    };
    // Going up, for example from Background to ForegroundActive: sceneWillEnterForeground, then
    // state ForegroundInactive, then state ForegroundActive, then sceneDidBecomeActive.
    while (rank(state_) < rank(target)) {
        if (rank(state_) == 0) {
            if (delegate_) delegate_->sceneWillEnterForeground(self);
            state_ = UISceneActivationState::ForegroundInactive;
        } else {
            state_ = UISceneActivationState::ForegroundActive;
            if (delegate_) delegate_->sceneDidBecomeActive(self);
        }
    }
    // Going down from ForegroundActive to Background: sceneWillResignActive, then
    // ForegroundInactive, then Background, then sceneDidEnterBackground.
    while (rank(state_) > rank(target)) {
        if (rank(state_) == 2) {
            if (delegate_) delegate_->sceneWillResignActive(self);
            state_ = UISceneActivationState::ForegroundInactive;
        } else {
            state_ = UISceneActivationState::Background;
            if (delegate_) delegate_->sceneDidEnterBackground(self);
        }
    }
    // The loops have already brought the scene down to rank 0, so ForegroundActive to Unattached
    // reports resign, background and then disconnect. An Unattached scene asked for Background
    // stays Unattached, because both states rank 0.
    if (target == UISceneActivationState::Unattached && state_ != target) {
        state_ = target;
        if (delegate_) delegate_->sceneDidDisconnect(self);
    }
}

// Returns only the windows still alive. Dead entries are skipped here but are removed only by
// addWindow.
std::vector<std::shared_ptr<UIWindow>> UIWindowScene::windows() const {
    std::vector<std::shared_ptr<UIWindow>> result;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) result.push_back(window);
    }
    return result;
}

std::shared_ptr<UIWindow> UIWindowScene::keyWindow() const { return keyWindow_.lock(); }

void UIWindowScene::addWindow(const std::shared_ptr<UIWindow>& window) {
    // Pruning first keeps dead weak entries from piling up and from taking part in the duplicate
    // check.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w.expired(); }),
                   windows_.end());
    for (const auto& weak : windows_) {
        // A window added twice keeps its first place and is not listed again.
        if (weak.lock() == window) return;
    }
    windows_.push_back(window);
}

// The key window is held weakly, so keyWindow() returns null once that window is destroyed.
void UIWindowScene::setKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }

}  // namespace platform::uikit
