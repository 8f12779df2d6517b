#pragma once

#include <memory>

namespace platform::uikit {

class UIPresentationController;
class UIViewController;

// Told when the user closes a sheet by a gesture. Names follow the selectors
// (presentationControllerDidDismiss: -> presentationControllerDidDismiss). Dismissals made by code
// are not reported here, as on the platform.
class UIAdaptivePresentationControllerDelegate {
public:
    virtual ~UIAdaptivePresentationControllerDelegate() = default;
    // Asked before the sheet goes; false keeps it (and reports an attempt).
    virtual bool presentationControllerShouldDismiss(UIPresentationController& controller);
    virtual void presentationControllerWillDismiss(UIPresentationController& controller);
    // After the dismissal has finished (the screens' viewDidDisappear has run).
    virtual void presentationControllerDidDismiss(UIPresentationController& controller);
    // The user tried to close a sheet that stays: modal in presentation, or refused above.
    virtual void presentationControllerDidAttemptToDismiss(UIPresentationController& controller);
};

// The object behind one presented controller's presentation (every controller has one, made on
// first use; a child uses its container's). It holds its controller and its delegate weakly.
//
// It also stands for the user's gesture that closes a sheet: the phone's downward swipe, which
// the desktop host maps to Escape and to a downward drag. Only a sheet (page or form sheet, or
// what adapts to one) that is on screen, topmost and not in a transition can be closed this way;
// a full-screen, over-context, custom or popover presentation never is.
class UIPresentationController : public std::enable_shared_from_this<UIPresentationController> {
public:
    explicit UIPresentationController(const std::shared_ptr<UIViewController>& presented);

    std::shared_ptr<UIViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<UIViewController> presentingViewController() const;

    std::shared_ptr<UIAdaptivePresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIAdaptivePresentationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Whether the gesture applies to this presentation now (a sheet, presented, on top, at rest),
    // whatever the screen or the delegate would answer.
    bool isUserDismissible() const;
    // The gesture. When it does not apply: nothing, false. When the presented controller or one
    // of its children is modal in presentation, or the delegate refuses: the sheet stays, the
    // delegate hears of the attempt, false. Otherwise: the delegate's WillDismiss, an animated
    // dismissal (the screens' disappearance callbacks), then its DidDismiss; true.
    bool userDismiss();

private:
    std::weak_ptr<UIViewController> presented_;
    std::weak_ptr<UIAdaptivePresentationControllerDelegate> delegate_;
};

}  // namespace platform::uikit
