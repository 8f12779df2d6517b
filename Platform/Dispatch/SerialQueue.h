#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform::dispatch {

// A serial queue of its own: one worker thread that runs the blocks in the order they were queued,
// for services whose answers the platform delivers off the main queue (and for blocking work, such
// as a database round trip, that must not stall the main loop). Blocks hop to MainQueue themselves
// before they touch app state.
//
// Destruction waits for the block that is running and drops those not yet started. async may be
// called from any thread, including from a block on this queue.
class SerialQueue {
public:
    using Block = std::function<void()>;

    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Block block);
    const std::string& label() const { return label_; }
    // True on this queue's worker thread.
    bool isCurrent() const;

private:
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Block> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform::dispatch
