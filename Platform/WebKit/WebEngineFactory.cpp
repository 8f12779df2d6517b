/*
 * Keeps one process-wide engine maker in a function-local static and calls it for each new web
 * view. When no maker is set, or it returns null, the view gets a headless engine.
 */
#include "Platform/WebKit/WebEngineFactory.h"

#include "Platform/WebKit/HeadlessWebEngine.h"

namespace platform::webkit {

namespace {

WebEngineFactory::MakeEngine& chosenFactory()
{
    static WebEngineFactory::MakeEngine makeEngine;
    return makeEngine;
}

}  // namespace

void WebEngineFactory::setDefault(MakeEngine makeEngine)
{
    chosenFactory() = std::move(makeEngine);
}

std::unique_ptr<WebEngine> WebEngineFactory::makeEngine(WebEngineHost& host)
{
    if (const auto& makeEngine = chosenFactory()) {
        if (auto engine = makeEngine(host)) {
            return engine;
        }
    }
    return std::make_unique<HeadlessWebEngine>(host);
}

}  // namespace platform::webkit
