/*
 * Implements a view controller's lazy view loading, appearance states, modal presentation and
 * dismissal, and child containment. Presentation links live on the presentation host, the
 * outermost parent: the host owns what it presents through presented_, and the presented
 * controller points back weakly through presenting_. present and dismiss change state and send the
 * will-callbacks at once, then queue a block on the main queue that finishes the transition.
 * beginAppearanceTransition and endAppearanceTransition ignore calls that would repeat the current
 * direction, and pass each change down to appearanceChildren.
 */
#include "Platform/UIKit/UIViewController.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIPresentationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform::uikit {

namespace {

// "<HomeWVC: 0x55d0c8a2f0>", as the platform names objects in its warnings.
std::string describe(const UIResponder* object) {
    // A null object prints as "(null)" rather than being dereferenced, so warnings about a missing
    // presenter still print.
    if (!object) return "(null)";
    char address[32];
    // The address text comes from %p, so its exact form follows the C library in use.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
    return "<" + object->className() + ": " + address + ">";
}

// Turns a storyboard attribute's text into a style; unknown text gives nullopt, so setInspectable
// reports the key as not handled.
std::optional<UIModalPresentationStyle> presentationStyleNamed(const std::string& name) {
    if (name == "fullScreen") return UIModalPresentationStyle::FullScreen;
    if (name == "pageSheet") return UIModalPresentationStyle::PageSheet;
    if (name == "formSheet") return UIModalPresentationStyle::FormSheet;
    if (name == "currentContext") return UIModalPresentationStyle::CurrentContext;
    if (name == "custom") return UIModalPresentationStyle::Custom;
    if (name == "overFullScreen") return UIModalPresentationStyle::OverFullScreen;
    if (name == "overCurrentContext") return UIModalPresentationStyle::OverCurrentContext;
    if (name == "popover") return UIModalPresentationStyle::Popover;
    if (name == "automatic") return UIModalPresentationStyle::Automatic;
    return std::nullopt;
}

// Same scheme as presentationStyleNamed, for the four transition styles.
std::optional<UIModalTransitionStyle> transitionStyleNamed(const std::string& name) {
    if (name == "coverVertical") return UIModalTransitionStyle::CoverVertical;
    if (name == "flipHorizontal") return UIModalTransitionStyle::FlipHorizontal;
    if (name == "crossDissolve") return UIModalTransitionStyle::CrossDissolve;
    if (name == "partialCurl") return UIModalTransitionStyle::PartialCurl;
    return std::nullopt;
}

}  // namespace

// Transition coordinator -----------------------------------------------------------------------

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(Block animation, Block completion) {
    // Empty functions are never stored, so finish never calls an empty std::function.
    if (animation) animations_.push_back(std::move(animation));
    if (completion) completions_.push_back(std::move(completion));
}

// Animations run synchronously in the order they were added, and completions are queued for later.
// Both lists are then emptied, so a second finish runs nothing again.
void UIViewControllerTransitionCoordinator::finish() {
    for (const auto& animation : animations_) animation();
    // Each completion is moved into the queue; the moved-from entries are dropped by the clear
    // below.
    for (auto& completion : completions_) dispatch::MainQueue::shared().async(std::move(completion));
    animations_.clear();
    completions_.clear();
}

// Construction and view ------------------------------------------------------------------------

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // Children keep a raw parent_ pointer, so it is nulled here before this object is gone.
    for (const auto& child : children_) child->parent_ = nullptr;
    // A host that goes while presenting (its window has gone) takes its presentations with it:
    // nothing shows them any more, and a presented screen and what holds it (an alert's action)
    // would otherwise keep each other alive.
    auto next = std::move(presented_);
    // Each step moves the next link out before the current screen is released, so a long chain is
    // freed one screen at a time and not through nested destructors.
    while (next) {
        next->presenting_.reset();
        next = std::move(next->presented_);
    }
}

std::shared_ptr<UIView> UIViewController::view() {
    // loadingView_ stops re-entry: a view() call made from inside loadView returns the current
    // view_, possibly null, instead of loading again. keep holds this controller alive while
    // overrides run.
    if (!view_ && !loadingView_) {
        const auto keep = weak_from_this().lock();
        loadingView_ = true;
        loadView();
        // An override of loadView that sets no view still gets a plain screen-sized one, so view_
        // is set before viewDidLoad runs.
        if (!view_) setView(std::make_shared<UIView>(UIScreen::main().bounds()));
        loadingView_ = false;
        // Runs after loadingView_ is cleared, so view() inside viewDidLoad returns the loaded
        // view.
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    // The old view's back-link is cleared so it no longer names this controller.
    if (view_) view_->owningController_.reset();
    view_ = std::move(view);
    if (view_) {
        // A controller not yet owned by a shared_ptr leaves the new view with no owning
        // controller.
        if (auto self = weak_from_this().lock()) view_->owningController_ = std::static_pointer_cast<UIViewController>(self);
    }
}

void UIViewController::loadView() {
    // Builds the storyboard's view tree only when both the storyboard and the scene's view
    // blueprint are present.
    if (storyboard_ && storyboardView_) {
        setView(storyboard_->loadViewTree(*storyboardView_, *this));
    } else {
        setView(std::make_shared<UIView>(UIScreen::main().bounds()));
    }
}

// The base callbacks do nothing, so overrides that call the base first lose nothing.
void UIViewController::viewWillAppear(bool animated) { (void)animated; }
void UIViewController::viewDidAppear(bool animated) { (void)animated; }
void UIViewController::viewWillDisappear(bool animated) { (void)animated; }
void UIViewController::viewDidDisappear(bool animated) { (void)animated; }

void UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(
    CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    // Iterates over a copy, so a child that adds or removes children during its callback does not
    // disturb the loop.
    const auto children = children_;
    for (const auto& child : children) child->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    // The local copy keeps the presented controller alive for the whole call.
    if (const auto presented = presented_) presented->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}

// Appearance -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<UIViewController>> UIViewController::appearanceChildren() const {
    std::vector<std::shared_ptr<UIViewController>> result;
    // Without a loaded view, no child is in its tree, so no child gets callbacks.
    if (!view_) return result;
    for (const auto& child : children_) {
        // A child whose view is not loaded, or not placed inside this view tree, gets no
        // appearance callbacks.
        if (child->view_ && child->view_->isDescendantOfView(*view_)) result.push_back(child);
    }
    return result;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const auto keep = weak_from_this().lock();
    if (appearing) {
        // A repeat in the same direction is ignored: Appeared plus appearing returns with no
        // second viewWillAppear. Disappearing to appearing is allowed, reversing a transition
        // midway.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        // The view is loaded before viewWillAppear so the override sees it, and so
        // appearanceChildren below can find the children's views.
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children begin after their parent's will-callback, parent first.
    for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
    const auto keep = weak_from_this().lock();
    // The did-callback gets the animated flag remembered by beginAppearanceTransition.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // With no transition under way nothing runs, not even for the children.
        return;
    }
    for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

// Presentation ---------------------------------------------------------------------------------

std::shared_ptr<UIViewController> UIViewController::presentationHost() {
    // Walks the raw parent_ pointers to the outermost container; that controller must be owned by
    // a shared_ptr for shared_from_this.
    UIViewController* host = this;
    while (host->parent_) host = host->parent_;
    return std::static_pointer_cast<UIViewController>(host->shared_from_this());
}

std::shared_ptr<const UIViewController> UIViewController::presentationHost() const {
    const UIViewController* host = this;
    while (host->parent_) host = host->parent_;
    return std::static_pointer_cast<const UIViewController>(host->shared_from_this());
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    // A controller with no owning shared_ptr, such as one not yet adopted, answers from its own
    // link instead of walking to a host. A child of a presented container answers with its host's
    // link.
    if (weak_from_this().expired()) return presented_;
    return presentationHost()->presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    if (weak_from_this().expired()) return presenting_.lock();
    return presentationHost()->presenting_.lock();
}

std::shared_ptr<UIPresentationController> UIViewController::presentationController() {
    const auto host = presentationHost();
    // Made lazily on the host, so every child of one container shares the host's presentation
    // controller.
    if (!host->presentationController_) host->presentationController_ = std::make_shared<UIPresentationController>(host);
    return host->presentationController_;
}

UIModalPresentationStyle UIViewController::effectivePresentationStyle() const {
    // Automatic always resolves to PageSheet; Popover stays Popover only on the Pad idiom, else it
    // becomes PageSheet.
    switch (presentationStyle_) {
        case UIModalPresentationStyle::Automatic:
            return UIModalPresentationStyle::PageSheet;
        case UIModalPresentationStyle::Popover:
            return UIScreen::main().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? UIModalPresentationStyle::Popover
                                                                                      : UIModalPresentationStyle::PageSheet;
        default:
            return presentationStyle_;
    }
}

bool UIViewController::coversPresenter() const {
    const auto style = effectivePresentationStyle();
    // Only FullScreen and CurrentContext cover, so sheets and the over styles leave the presenter
    // with no disappear callbacks.
    return style == UIModalPresentationStyle::FullScreen || style == UIModalPresentationStyle::CurrentContext;
}

// Null when the view is not loaded or is not in a window.
std::shared_ptr<UIWindow> UIViewController::hostWindow() const { return view_ ? view_->window() : nullptr; }

CGRect UIViewController::frameForPresentation(UIModalPresentationStyle style) const {
    const auto window = hostWindow();
    // Without a window, the frame is measured against the screen's bounds.
    const CGRect area = window ? window->bounds() : UIScreen::main().bounds();
    switch (style) {
        case UIModalPresentationStyle::PageSheet:
        case UIModalPresentationStyle::FormSheet:
        case UIModalPresentationStyle::Popover:
        case UIModalPresentationStyle::Automatic: {
            // A sheet leaves a strip of the presenter showing above it.
            const CGFloat top = (window ? window->windowSafeAreaInsets().top : 0) + 10;
            // Example: window height 800 with a safe-area top of 47 gives top 57, so the frame is
            // {0, 57, width, 743}.
            return {0, top, area.width(), area.height() - top};
        }
        default:
            return area;
    }
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             Completion completion) {
    // A null controller is ignored and its completion never runs; the refusals below also return
    // before the completion runs.
    if (!controller) return;
    const auto host = presentationHost();
    if (host->presented_) {
        foundation::Console::print("Attempt to present " + describe(controller.get()) + " on " + describe(host.get()) +
                                   " (from " + describe(this) + ") which is already presenting " +
                                   describe(host->presented_.get()) + ".");
        return;
    }
    // A controller still waiting for its queued finishPresentation counts as presented even once
    // its presenting_ link is gone.
    if (controller->presenting_.lock() || controller->beingPresented_) {
        foundation::Console::print("Application tried to present modally a view controller " +
                                   describe(controller.get()) + " that is already being presented by " +
                                   describe(controller->presenting_.lock().get()) + ".");
        return;
    }
    // A child cannot be presented on its own; its container has to be.
    if (controller->parent_) {
        foundation::Console::print("Application tried to present modally a view controller " +
                                   describe(controller.get()) + " that has a parent view controller " +
                                   describe(controller->parent_) + ".");
        return;
    }
    if (controller == host) {
        foundation::Console::print("Application tried to present modal view controller on itself. Presenting controller is " +
                                   describe(controller.get()) + ".");
        return;
    }

    // Links are set before the presented view loads, so its viewDidLoad already sees
    // presentingViewController and the inherited traits.
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->beingPresented_ = true;
    controller->lastTransitionAnimated_ = animated;

    const auto style = controller->effectivePresentationStyle();
    const auto presentedView = controller->view();
    // The frame comes from the host's window, and the autoresizing mask makes it follow later
    // window size changes.
    presentedView->setFrame(host->frameForPresentation(style));
    presentedView->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
    // With no window yet, the view stays unattached; finishPresentation or the window's
    // attachPresentedViews adds it later.
    if (const auto window = host->hostWindow()) window->addSubview(presentedView);

    const bool covers = controller->coversPresenter();
    // For a covering style, the presenter's will-disappear comes before the presented controller's
    // will-appear.
    if (covers) host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    // The block's captured shared_ptrs keep both controllers alive until it runs. The caller's
    // completion runs only if the controller is still presented by this host, so a dismissal
    // queued before the block drops it.
    dispatch::MainQueue::shared().async([host, controller, animated, covers, completion = std::move(completion)] {
        host->finishPresentation(controller, animated, covers ? Completion([host] { host->endAppearanceTransition(); })
                                                              : Completion());
        if (completion && controller->presenting_.lock() == host) completion();
    });
}

void UIViewController::finishPresentation(const std::shared_ptr<UIViewController>& presented, bool animated,
                                          Completion afterCovering) {
    (void)animated;
    // Cleared before the check below, so a controller dismissed mid-transition is not left marked
    // as being presented.
    presented->beingPresented_ = false;
    // Dismissed before the transition finished: nothing more to show.
    if (presented->presenting_.lock().get() != this) return;
    if (const auto window = hostWindow()) {
        // A view that was not attached at present time, because the host had no window then, is
        // attached now along with the rest of the chain.
        if (!presented->view_->superview()) window->attachPresentedViews();
    }
    // The covered presenter's viewDidDisappear runs before the presented controller's
    // viewDidAppear.
    if (afterCovering) afterCovering();
    // Layout runs before viewDidAppear, so the screen sees its final frames.
    presented->view_->layoutIfNeeded();
    presented->endAppearanceTransition();
}

void UIViewController::dismissViewController(bool animated, Completion completion) {
    const auto host = presentationHost();
    // Example: A presents B, which presents C. B.dismiss removes C; C.dismiss finds C's host
    // presenting nothing, so C's presenter B removes C.
    if (host->presented_) {
        host->dismissPresented(animated, std::move(completion));
    } else if (const auto presenter = host->presenting_.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
    }
    // Nothing presented and not presented: nothing to do, and the completion does not run.
}

void UIViewController::leaveWindowWithPresentations() {
    // self keeps this root alive until every callback below has run.
    const auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // Top first; the vector keeps every screen alive until its callbacks have run.
    std::vector<std::shared_ptr<UIViewController>> leaving;
    // Inserting at the front orders the list top first: root, then A, then B gives [B, A], and
    // then [B, A, root] once self is appended.
    for (auto c = presentationHost()->presented_; c; c = c->presented_) leaving.insert(leaving.begin(), c);
    // A dismiss request made during the callbacks below finds beingDismissed_ set and is ignored
    // by dismissPresented.
    for (const auto& c : leaving) c->beingDismissed_ = true;
    leaving.push_back(self);
    // Leaving is never animated; will-callbacks run top first, root last.
    for (const auto& c : leaving) c->beginAppearanceTransition(false, false);
    for (const auto& c : leaving) {
        if (c->view_) c->view_->removeFromSuperview();
    }
    // A transition still queued for one of them finds its links gone and does nothing more.
    presentationHost()->presented_.reset();
    for (const auto& c : leaving) {
        c->presented_.reset();
        c->presenting_.reset();
    }
    // The flags are cleared before the did-callbacks, so those callbacks see the screens as
    // neither presented nor dismissed.
    for (const auto& c : leaving) {
        c->beingPresented_ = false;
        c->beingDismissed_ = false;
        c->endAppearanceTransition();
    }
}

void UIViewController::dismissPresented(bool animated, Completion completion) {
    const auto target = presented_;
    // A second dismiss while one is still queued does nothing, and its completion never runs.
    if (!target || target->beingDismissed_) return;
    const auto self = std::static_pointer_cast<UIViewController>(shared_from_this());

    // Everything presented above the target goes with it.
    std::vector<std::shared_ptr<UIViewController>> chain;
    // chain runs from the target up to the topmost screen.
    for (auto c = target; c; c = c->presented_) chain.push_back(c);
    for (const auto& c : chain) {
        c->beingDismissed_ = true;
        c->lastTransitionAnimated_ = animated;
    }
    // Will-disappear runs top first, ending with the target.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    const bool covers = target->coversPresenter();
    // A covered presenter gets viewWillAppear, after the departing screens' will-callbacks.
    if (covers) beginAppearanceTransition(true, animated);

    dispatch::MainQueue::shared().async([self, chain, covers, completion = std::move(completion)] {
        // Views leave the window top first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->view_) (*it)->view_->removeFromSuperview();
        }
        for (const auto& c : chain) {
            c->presenting_.reset();
            c->presented_.reset();
        }
        // The presenter's own link is cut last; until this block runs, the presenter still counts
        // as presenting and refuses another presentation.
        self->presented_.reset();
        // Did-disappear runs top first, then the presenter's did-appear, then the caller's
        // completion.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            (*it)->beingDismissed_ = false;
            (*it)->endAppearanceTransition();
        }
        if (covers) self->endAppearanceTransition();
        if (completion) completion();
    });
}

// Containment ----------------------------------------------------------------------------------

std::shared_ptr<UIViewController> UIViewController::parentViewController() const {
    if (!parent_) return nullptr;
    // Null as well when the parent is not owned by a shared_ptr.
    return std::static_pointer_cast<UIViewController>(parent_->weak_from_this().lock());
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    // Null, self and an existing child are ignored, so children_ holds no duplicates.
    if (!child || child.get() == this || child->parent_ == this) return;
    // A controller has one parent: adopting it takes it from the old one.
    if (child->parent_) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
    if (!parent_) return;
    // keep holds this controller alive, since erasing it from siblings may drop the last owning
    // pointer.
    const auto keep = weak_from_this().lock();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const std::shared_ptr<UIViewController>& c) { return c.get() == this; }),
                   siblings.end());
    parent_ = nullptr;
    // Runs after parent_ is cleared, so the callback sees no parent.
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller reports the nearest one
    // enclosing it, never itself.
    for (auto* c = parent_; c; c = c->parent_) {
        if (auto* nav = dynamic_cast<UINavigationController*>(c)) {
            return std::static_pointer_cast<UINavigationController>(nav->weak_from_this().lock());
        }
    }
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    // Same walk as navigationController, looking for the nearest tab bar controller.
    for (auto* c = parent_; c; c = c->parent_) {
        if (auto* tab = dynamic_cast<UITabBarController*>(c)) {
            return std::static_pointer_cast<UITabBarController>(tab->weak_from_this().lock());
        }
    }
    return nullptr;
}

// Other properties -----------------------------------------------------------------------------

void UIViewController::setTitle(std::optional<std::string> title) {
    // Both title_ and the navigation item's title take the same value.
    title_ = title;
    navigationItem_.title = std::move(title);
}

UITraitCollection UIViewController::traitCollection() const {
    // Example: a child with no override, inside a parent overridden to Dark, gets Dark from the
    // parent.
    if (overrideStyle_ != UIUserInterfaceStyle::Unspecified) return {overrideStyle_};
    if (parent_) return parent_->traitCollection();
    if (view_) {
        // Without a parent, the traits come from the view's superview, typically the window.
        if (const auto superview = view_->superview()) return superview->traitCollection();
    }
    if (const auto presenter = presenting_.lock()) return presenter->traitCollection();
    return {UIScreen::main().systemUserInterfaceStyle()};
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    if (view_) {
        // Order: superview, then parent controller, then presenter.
        if (auto superview = view_->superview()) return superview;
    }
    if (auto parent = parentViewController()) return parent;
    return presenting_.lock();
}

bool UIViewController::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "title") {
        // A nil value clears the title; the comma expression calls setTitle and then yields true.
        if (value.isNil()) return setTitle(std::nullopt), true;
        if (auto text = value.asString()) return setTitle(*text), true;
        return false;
    }
    if (key == "modalPresentationStyle") {
        if (auto name = value.asString()) {
            // An unknown style name leaves the style unchanged and reports the key as not handled.
            if (auto style = presentationStyleNamed(*name)) return setModalPresentationStyle(*style), true;
        }
        return false;
    }
    if (key == "modalTransitionStyle") {
        if (auto name = value.asString()) {
            if (auto style = transitionStyleNamed(*name)) return setModalTransitionStyle(*style), true;
        }
        return false;
    }
    // Keys not listed here go to UIResponder.
    return UIResponder::setInspectable(key, value);
}

}  // namespace platform::uikit
