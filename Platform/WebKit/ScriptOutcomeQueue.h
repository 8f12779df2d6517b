#pragma once

#include <functional>
#include <memory>

namespace platform::webkit {

// The outcomes of a page's scripts on their way to their completions. A page runs the scripts it
// is given and then goes on (it may navigate, post a message); what it did later must not reach the
// app before the completion of a script it ran earlier, or the app acts on a state the completion
// was about to change. So an engine hands each known outcome here, and before it reports any later
// event of the page to its host it delivers the outcomes that arrived before that event.
//
// Each outcome is delivered once, in arrival order: on the main queue (one block per outcome), or
// earlier by deliverArrived. Deliveries outlive the queue's owner: an outcome that arrives after the
// engine has gone still reaches its completion. Main queue thread only.
class ScriptOutcomeQueue {
public:
    using Delivery = std::function<void()>;

    ScriptOutcomeQueue();
    ~ScriptOutcomeQueue();
    ScriptOutcomeQueue(const ScriptOutcomeQueue&) = delete;
    ScriptOutcomeQueue& operator=(const ScriptOutcomeQueue&) = delete;

    // A handle that can take outcomes after this queue is gone (an engine's pending callbacks).
    class Sink {
    public:
        void arrived(Delivery delivery) const;

    private:
        friend class ScriptOutcomeQueue;
        struct State;
        explicit Sink(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    Sink sink() const { return Sink(state_); }
    void arrived(Delivery delivery) const { sink().arrived(std::move(delivery)); }
    // Delivers every outcome that has arrived and is not yet delivered, oldest first. A delivery
    // may let go of the engine that owns this queue: the caller must not touch it afterwards
    // unless it checked that the engine still lives.
    void deliverArrived() const;

private:
    std::shared_ptr<Sink::State> state_;
};

}  // namespace platform::webkit
