#pragma once

#include "Platform/WebKit/WKNavigationAction.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::webkit {

// The answer to one navigation-policy question. It must be answered exactly once, now or later on
// the main queue:
//  - a second answer is a programming error: it asserts in debug builds and is ignored otherwise;
//  - when the last copy is destroyed unanswered the navigation is cancelled, a console line names
//    the navigation, and the engine's `onDropped` runs so tests can see it.
// Copies share one answer, so a copy captured in a block and the original are the same handler.
class WKDecisionHandler {
public:
    using OnAnswer = std::function<void(WKNavigationActionPolicy)>;
    using OnDropped = std::function<void()>;

    // `subject` names the navigation in the dropped-handler console line (usually its URL text).
    WKDecisionHandler(std::string subject, OnAnswer onAnswer, OnDropped onDropped = {});

    void operator()(WKNavigationActionPolicy policy) const;
    void allow() const { (*this)(WKNavigationActionPolicy::allow); }
    void cancel() const { (*this)(WKNavigationActionPolicy::cancel); }

    bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::webkit
