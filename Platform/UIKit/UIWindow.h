#pragma once

#include <memory>

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

class UIViewController;
class UIWindowScene;

// The root of a view tree on screen. The root controller's view fills the window; presented
// controllers' views are added above it. Layout passes asked for by setNeedsLayout anywhere in the
// window run in one block queued on the main queue.
class UIWindow : public UIView {
public:
    // A window of the main screen's size.
    UIWindow();
    explicit UIWindow(const std::shared_ptr<UIWindowScene>& scene);
    ~UIWindow() override;

    std::shared_ptr<UIWindowScene> windowScene() const { return scene_.lock(); }

    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    // Replaces the root: the old root and every screen presented over it disappear (topmost
    // first), their views leave the window and their presentation links are cut; the new root's
    // view is loaded, sized to the window and, when the window is visible, appears.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Shows the window, makes it the key window (of its scene and the application) and makes its
    // root controller appear.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Insets of the screen's unsafe edges (the host or a test sets them).
    UIEdgeInsets windowSafeAreaInsets() const { return safeArea_; }
    void setSafeAreaInsets(UIEdgeInsets insets);

    // A new window size (a rotation or a resized desktop window): tells the root and presented
    // controllers viewWillTransitionToSizeWithTransitionCoordinator, then resizes the window,
    // the root view and the full-screen presented views, and lays them out.
    void transitionToSize(CGSize size);

    // The frontmost presented controller, else the root.
    std::shared_ptr<UIViewController> topViewController() const;

    // The layout pass queued by setNeedsLayout (runs layoutIfNeeded).
    void scheduleLayout();

    std::shared_ptr<UIResponder> nextResponder() const override;
    // As a view's, except that a presented screen is modal: a point beside its view (the strip
    // above a sheet) hits the window itself, never a screen it covers.
    std::shared_ptr<UIView> hitTest(CGPoint point) override;

private:
    friend class UIViewController;
    // Puts the views of the controllers presented over the root into the window (a presentation
    // made before the root was in the window has nowhere else to go).
    void attachPresentedViews();

    std::weak_ptr<UIWindowScene> scene_;
    std::shared_ptr<UIViewController> root_;
    UIEdgeInsets safeArea_;
    bool layoutQueued_ = false;
};

}  // namespace platform::uikit
