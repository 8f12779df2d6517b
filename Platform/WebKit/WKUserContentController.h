#pragma once

#include "Platform/WebKit/WKScriptMessage.h"
#include "Platform/WebKit/WKScriptMessageHandler.h"
#include "Platform/WebKit/WKUserScript.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::webkit {

class WKUserContentController;

// Engine side: told whenever handler names or user scripts change, so a real engine can mirror
// them into its own content manager.
class WKUserContentObserver {
public:
    virtual ~WKUserContentObserver() = default;
    virtual void userContentControllerDidChange(WKUserContentController& controller) = 0;
};

// Script-message handlers by name and the user scripts of the web views that share it.
//
// Deviation from the platform, on purpose: handlers are held WEAKLY. The platform holds them
// strongly, so a screen that registers itself (as the home screen does) would keep itself alive
// through its own web view. Here a handler that has gone receives nothing; its name stays
// registered (the page still sees `messageHandlers.<name>`) until it is removed or replaced.
class WKUserContentController {
public:
    WKUserContentController() = default;
    WKUserContentController(const WKUserContentController&) = delete;
    WKUserContentController& operator=(const WKUserContentController&) = delete;

    // Registers `handler` for messages posted under `name`. Refused (false, nothing changes) when a
    // live handler already holds the name, as the platform refuses a second handler for a name; a
    // handler that has gone is replaced.
    bool addScriptMessageHandler(std::weak_ptr<WKScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandlerForName(const std::string& name);
    void removeAllScriptMessageHandlers();
    // Registered names in ascending order, live handlers or not.
    std::vector<std::string> scriptMessageHandlerNames() const;

    void addUserScript(WKUserScript script);
    void removeAllUserScripts();
    const std::vector<WKUserScript>& userScripts() const { return userScripts_; }

    // Engine side: hands a message posted by a page to the handler registered under its name, on
    // the caller's (main) queue. False when no name matches or its handler has gone.
    bool didReceiveScriptMessage(const WKScriptMessage& message);
    // The same for a message whose body is read only once its handler has accepted the sender: a
    // refused message is taken (true) and `readBody` is never called.
    bool didReceiveScriptMessage(
        const std::string& name, const WKFrameInfo& frame, const std::function<ScriptValue()>& readBody);

    // Engine side: observers are not owned; an observer removes itself before it is destroyed.
    void addObserver(WKUserContentObserver* observer);
    void removeObserver(WKUserContentObserver* observer);

private:
    void notifyObservers();

    std::map<std::string, std::weak_ptr<WKScriptMessageHandler>> handlers_;
    std::vector<WKUserScript> userScripts_;
    std::vector<WKUserContentObserver*> observers_;
};

}  // namespace platform::webkit
