#include "Platform/WebKit/ScriptOutcomeQueue.h"

#include <deque>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::webkit {

struct ScriptOutcomeQueue::Sink::State {
    std::deque<Delivery> arrived;

    // Takes the oldest delivery out before running it, so a delivery that leads to another
    // deliverArrived (or destroys the owner) keeps the order and runs nothing twice.
    static void deliverOldest(const std::shared_ptr<State>& state) {
        if (state->arrived.empty()) {
            return;
        }
        Delivery delivery = std::move(state->arrived.front());
        state->arrived.pop_front();
        delivery();
    }
};

ScriptOutcomeQueue::ScriptOutcomeQueue() : state_(std::make_shared<Sink::State>()) {}

ScriptOutcomeQueue::~ScriptOutcomeQueue() = default;

void ScriptOutcomeQueue::Sink::arrived(Delivery delivery) const {
    state_->arrived.push_back(std::move(delivery));
    // One block per outcome: each delivers the oldest one still waiting, which is this one unless
    // an earlier block was overtaken by deliverArrived.
    platform::dispatch::MainQueue::shared().async([state = state_] { State::deliverOldest(state); });
}

void ScriptOutcomeQueue::deliverArrived() const {
    const std::shared_ptr<Sink::State> state = state_;  // the owner may go during a delivery
    while (!state->arrived.empty()) {
        Sink::State::deliverOldest(state);
    }
}

}  // namespace platform::webkit
