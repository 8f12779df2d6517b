#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

class UINavigationController;
class UIPresentationController;
class UITabBarController;
class Storyboard;
struct StoryboardViewBlueprint;

// Passed to viewWillTransitionToSizeWithTransitionCoordinator. The size change is applied right
// after the callbacks return; alongside-animations run then, their completions on the main queue.
class UIViewControllerTransitionCoordinator {
public:
    using Block = std::function<void()>;
    double transitionDuration() const { return 0; }
    void animateAlongsideTransition(Block animation, Block completion);
    // Run by the window once the new size is in place.
    void finish();

private:
    std::vector<Block> animations_;
    std::vector<Block> completions_;
};

// A screen. The view is made on first use of view(): loadView (which builds the storyboard's view
// tree when the controller came from a storyboard scene, else a plain view of the screen's
// size), then viewDidLoad.
//
// Presentation rules (the ones the app relies on):
// - present asks the controller's presentation host: the outermost container it sits in (its
//   parent's parent...), which holds presentedViewController. A host that is already presenting
//   (or a controller that is already presented, or has a parent) refuses: a console line like the
//   platform's warning, the refused controller is dropped and its completion never runs.
// - present sets presentedViewController/presentingViewController at once and runs
//   viewWillAppear on the presented controller; the transition finishes in a block queued on the
//   main queue: viewDidAppear, then the completion. Full-screen presentation also takes the
//   presenter's view out of the window (viewWillDisappear/viewDidDisappear on it); the "over"
//   styles, sheets and alerts leave it in place with no callbacks.
// - dismiss on a presenter dismisses what it presents (and everything above); on a presented
//   controller, itself. viewWillDisappear runs at once; the block queued on the main queue takes
//   the views out, clears both links, runs viewDidDisappear and then the completion. Until that
//   block has run, the presenter is still presenting and refuses another presentation.
//   Dismissing when nothing is presented does nothing (no completion).
class UIViewController : public UIResponder {
public:
    using Completion = std::function<void()>;

    UIViewController();
    ~UIViewController() override;

    // View.
    std::shared_ptr<UIView> view();
    std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    void loadViewIfNeeded() { (void)view(); }

    // Life cycle, overridden by screens (call the base first, as on the platform).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The base forwards to the children and the presented controller.
    virtual void viewWillTransitionToSizeWithTransitionCoordinator(CGSize size,
                                                                   UIViewControllerTransitionCoordinator& coordinator);
    // True between viewDidAppear and viewWillDisappear.
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // Presentation.
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               Completion completion = nullptr);
    void dismissViewController(bool animated, Completion completion = nullptr);
    // What this controller's presentation host presents, or null.
    std::shared_ptr<UIViewController> presentedViewController() const;
    // For a presented controller (or a child of one): the host that presents it, or null.
    std::shared_ptr<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { presentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { transitionStyle_ = style; }
    // The animated flag of the last presentation or dismissal of this controller.
    bool lastTransitionAnimated() const { return lastTransitionAnimated_; }
    // The presentation's controller (made on first use; a child gets its container's). Its
    // delegate hears of sheets the user closes.
    std::shared_ptr<UIPresentationController> presentationController();
    // True keeps a sheet from being closed by the user's gesture while it is on screen.
    bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }

    // Child containment.
    const std::vector<std::shared_ptr<UIViewController>>& children() const { return children_; }
    std::shared_ptr<UIViewController> parentViewController() const;
    // Adds the child and calls its willMoveToParentViewController(this); the caller adds the
    // child's view and then calls child->didMoveToParentViewController(this).
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    // Removes this controller from its parent and calls didMoveToParentViewController(null);
    // the caller calls willMoveToParentViewController(null) before, as on the platform.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(UIViewController* parent) { (void)parent; }

    // The containers this controller sits in (nearest first), or null.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    std::optional<std::string> title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    UINavigationItem& navigationItem() { return navigationItem_; }
    const UINavigationItem& navigationItem() const { return navigationItem_; }
    UITabBarItem& tabBarItem() { return tabBarItem_; }
    const UITabBarItem& tabBarItem() const { return tabBarItem_; }

    // Appearance: the override when set, else the parent's, else the view's window's, else the
    // presenter's, else the screen's system style.
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) { overrideStyle_ = style; }
    UITraitCollection traitCollection() const;

    // The storyboard this controller was made from (null when made in code).
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }

    std::shared_ptr<UIResponder> nextResponder() const override;
    // Keys: "title", "modalPresentationStyle" ("fullScreen", "overFullScreen", "pageSheet",
    // "formSheet", "overCurrentContext", "automatic", ...), "modalTransitionStyle"
    // ("coverVertical", "crossDissolve", ...).
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

    // Called by containers and windows to move a controller through its appearance states; a
    // call that does not change the state does nothing. The base forwards to appearanceChildren.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Children that receive appearance callbacks with this controller (default: children whose
    // views are in this controller's view tree).
    virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const;
    // Containers place their children's views here, during a layout pass of their own view.
    virtual void layoutChildViews() {}

private:
    friend class UIView;
    friend class UIWindow;
    friend class UIPresentationController;
    friend class Storyboard;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<UIViewController> presentationHost();
    std::shared_ptr<const UIViewController> presentationHost() const;
    void finishPresentation(const std::shared_ptr<UIViewController>& presented, bool animated, Completion completion);
    void dismissPresented(bool animated, Completion completion);
    // Takes this root and everything presented over it out of the window at once, as a new root
    // replaces it: every screen disappears (the topmost first), its view leaves the window and
    // the presentation links are cut, so the screens are freed unless something else holds them.
    void leaveWindowWithPresentations();
    CGRect frameForPresentation(UIModalPresentationStyle style) const;
    UIModalPresentationStyle effectivePresentationStyle() const;
    bool coversPresenter() const;
    std::shared_ptr<UIWindow> hostWindow() const;

    std::shared_ptr<UIView> view_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    // Raw so that a container can adopt children in its constructor; cleared by the parent's
    // destructor and by removeFromParentViewController, so it never dangles.
    UIViewController* parent_ = nullptr;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIPresentationController> presentationController_;
    std::shared_ptr<Storyboard> storyboard_;
    std::shared_ptr<const StoryboardViewBlueprint> storyboardView_;
    std::optional<std::string> title_;
    UINavigationItem navigationItem_;
    UITabBarItem tabBarItem_;
    UIModalPresentationStyle presentationStyle_ = UIModalPresentationStyle::Automatic;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyle::CoverVertical;
    UIUserInterfaceStyle overrideStyle_ = UIUserInterfaceStyle::Unspecified;
    Appearance appearance_ = Appearance::Disappeared;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool lastTransitionAnimated_ = false;
    bool modalInPresentation_ = false;
    bool appearanceAnimated_ = false;
    bool loadingView_ = false;
};

}  // namespace platform::uikit
