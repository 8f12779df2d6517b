#pragma once

#include "Platform/WebKit/WebEngine.h"

#include <functional>
#include <memory>

namespace platform::webkit {

// Chooses the engine of every web view made from now on. The program picks it once, at start,
// before the first web view exists (the desktop host plugs in WebKitGTK); with no choice made,
// web views get the HeadlessWebEngine, which is what unit tests use.
class WebEngineFactory {
public:
    using MakeEngine = std::function<std::unique_ptr<WebEngine>(WebEngineHost& host)>;

    // An empty `makeEngine` goes back to the headless engine.
    static void setDefault(MakeEngine makeEngine);
    static std::unique_ptr<WebEngine> makeEngine(WebEngineHost& host);

    WebEngineFactory() = delete;
};

}  // namespace platform::webkit
