#include "Platform/WebKit/WKDecisionHandler.h"

#include "Platform/Foundation/Console.h"

#include <cassert>

namespace platform::webkit {

struct WKDecisionHandler::State {
    std::string subject;
    OnAnswer onAnswer;
    OnDropped onDropped;
    bool answered = false;

    State(std::string s, OnAnswer answer, OnDropped dropped)
        : subject(std::move(s)), onAnswer(std::move(answer)), onDropped(std::move(dropped))
    {
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The last copy is gone: an unanswered navigation can never go ahead, so it ends as cancelled,
    // loudly, because leaving a handler unanswered is a fault in the delegate.
    ~State()
    {
        if (answered) {
            return;
        }
        platform::foundation::Console::print(
            "WKWebView: navigation decision handler dropped without an answer for " + subject);
        if (onDropped) {
            onDropped();
        }
    }
};

WKDecisionHandler::WKDecisionHandler(std::string subject, OnAnswer onAnswer, OnDropped onDropped)
    : state_(std::make_shared<State>(std::move(subject), std::move(onAnswer), std::move(onDropped)))
{
}

void WKDecisionHandler::operator()(WKNavigationActionPolicy policy) const
{
    assert(state_ && "decision handler used after it was moved from");
    if (!state_) {
        return;
    }
    assert(!state_->answered && "navigation decision handler answered twice");
    if (state_->answered) {
        return;
    }
    state_->answered = true;
    // Released before the call so a handler that answers re-entrantly cannot run it twice.
    OnAnswer onAnswer = std::move(state_->onAnswer);
    state_->onDropped = nullptr;
    if (onAnswer) {
        onAnswer(policy);
    }
}

bool WKDecisionHandler::isAnswered() const
{
    return state_ && state_->answered;
}

}  // namespace platform::webkit
