/*
 * Gives the responder chain its base behaviour. Each touch method hands the touches unchanged to
 * nextResponder, so an unhandled touch climbs until an override takes it or the chain ends at
 * null. The storyboard hooks answer false for every key and outlet, meaning not handled. className
 * turns the dynamic type's name into a short readable one for console lines.
 */
#include "Platform/UIKit/UIResponder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

CGPoint UITouch::locationInView(const UIView* target) const {
    // A null target gives window coordinates.
    if (!target) return locationInWindow;
    // Passing nullptr converts from window coordinates.
    return target->convertPointFromView(locationInWindow, nullptr);
}

UIResponder::~UIResponder() = default;

void UIResponder::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::setInspectable(const std::string& key, const AttributeValue& value) {
    (void)key;
    (void)value;
    return false;
}

bool UIResponder::setOutlet(const std::string& name, const std::shared_ptr<UIView>& view) {
    (void)name;
    (void)view;
    return false;
}

std::string UIResponder::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, or null on failure. On failure the mangled name is
    // kept, and std::free on null does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Keep the last component: "pravix::HomeWVC" -> "HomeWVC".
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace platform::uikit
