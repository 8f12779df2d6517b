#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/AttributeValue.h"
#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

class UIView;

// One finger on the screen, in window coordinates; the desktop host makes these from pointer
// events after hit-testing the window.
struct UITouch {
    CGPoint locationInWindow;
    std::weak_ptr<UIView> view;
    int tapCount = 1;
    // The location in `view`'s coordinates (window coordinates when `view` is null).
    CGPoint locationInView(const UIView* view) const;
};

struct UIEvent {
    double timestamp = 0;
};

// Base of everything in the responder chain: views, view controllers, the application's and
// scenes' delegates. Objects of every derived class are held by std::shared_ptr.
class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    UIResponder() = default;
    virtual ~UIResponder();
    UIResponder(const UIResponder&) = delete;
    UIResponder& operator=(const UIResponder&) = delete;

    // The next object up the chain: a view's controller or superview, a controller's view's
    // superview or its presenter; null at the end.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    // Unhandled touches go up the chain.
    virtual void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event);
    virtual void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event);
    virtual void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event);
    virtual void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event);

    // Storyboard loading. The loader sets inspectable attributes by key, in file order; a class
    // accepts its own keys and passes the rest to its base class, and false means "no such key"
    // (the loader reports it on the console and goes on). Outlets are set on their owner (the
    // scene's controller, or the cell a view sits in) by name; keep them as std::weak_ptr.
    // awakeFromNib runs once every attribute and outlet of the loaded objects has been set.
    virtual bool setInspectable(const std::string& key, const AttributeValue& value);
    virtual bool setOutlet(const std::string& name, const std::shared_ptr<UIView>& view);
    virtual void awakeFromNib() {}

    // The dynamic class name without namespaces ("HomeWVC"), for console lines.
    std::string className() const;

protected:
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> sharedAs() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
};

}  // namespace platform::uikit
