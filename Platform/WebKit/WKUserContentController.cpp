/*
 * Keeps the script-message handlers in a name-ordered map of weak pointers, the user scripts in a
 * list, and unowned observers in another list. Each change that actually alters handlers or
 * scripts tells every observer through `notifyObservers`. An incoming page message is looked up by
 * name, its handler is locked into a strong reference for the call, asked whether it accepts the
 * sending frame, and only then given the message with its body.
 */
#include "Platform/WebKit/WKUserContentController.h"

#include <algorithm>

namespace platform::webkit {

// A live handler under `name` refuses the call; an expired one is simply overwritten. Example:
// registering "bridge" twice while the first owner lives returns false the second time, and no
// observer is told.
bool WKUserContentController::addScriptMessageHandler(
    std::weak_ptr<WKScriptMessageHandler> handler, const std::string& name)
{
    auto existing = handlers_.find(name);
    if (existing != handlers_.end() && !existing->second.expired()) {
        return false;
    }
    handlers_[name] = std::move(handler);
    notifyObservers();
    return true;
}

void WKUserContentController::removeScriptMessageHandlerForName(const std::string& name)
{
    // Observers hear only of real changes: erasing a name that was never registered is silent.
    if (handlers_.erase(name) > 0) {
        notifyObservers();
    }
}

void WKUserContentController::removeAllScriptMessageHandlers()
{
    if (!handlers_.empty()) {
        handlers_.clear();
        notifyObservers();
    }
}

std::vector<std::string> WKUserContentController::scriptMessageHandlerNames() const
{
    std::vector<std::string> names;
    names.reserve(handlers_.size());
    for (const auto& entry : handlers_) {
        names.push_back(entry.first);
    }
    return names;
}

void WKUserContentController::addUserScript(WKUserScript script)
{
    // Duplicates are not checked, so the same script added twice is kept twice.
    userScripts_.push_back(std::move(script));
    notifyObservers();
}

void WKUserContentController::removeAllUserScripts()
{
    if (!userScripts_.empty()) {
        userScripts_.clear();
        notifyObservers();
    }
}

bool WKUserContentController::didReceiveScriptMessage(const WKScriptMessage& message)
{
    // The single-message form wraps its already-read body in a reader, so both forms share one
    // lookup-and-accept path.
    return didReceiveScriptMessage(message.name, message.frameInfo, [&message] { return message.body; });
}

bool WKUserContentController::didReceiveScriptMessage(
    const std::string& name, const WKFrameInfo& frame, const std::function<ScriptValue()>& readBody)
{
    auto found = handlers_.find(name);
    if (found == handlers_.end()) {
        return false;
    }
    // Held for the call only: the handler may remove itself, or drop its last owner, meanwhile.
    std::shared_ptr<WKScriptMessageHandler> handler = found->second.lock();
    if (!handler) {
        return false;
    }
    // A refused sender still counts as taken (true), and `readBody` is never called for it.
    if (!handler->userContentControllerShouldReceiveScriptMessage(*this, name, frame)) {
        return true;
    }
    handler->userContentControllerDidReceiveScriptMessage(*this, WKScriptMessage{name, readBody(), frame});
    return true;
}

void WKUserContentController::addObserver(WKUserContentObserver* observer)
{
    // Null and repeated observers are ignored, so each observer is told once per change.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void WKUserContentController::removeObserver(WKUserContentObserver* observer)
{
    std::erase(observers_, observer);
}

void WKUserContentController::notifyObservers()
{
    // A copy, so an observer may add or remove observers while it is told.
    const auto observers = observers_;
    for (auto* observer : observers) {
        // Skips any observer that an earlier one removed during this round, since a removed
        // observer may already be destroyed.
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
            observer->userContentControllerDidChange(*this);
        }
    }
}

}  // namespace platform::webkit
