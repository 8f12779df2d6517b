/*
 * Runs blocks first in first out on one worker thread. async appends under the mutex and wakes the
 * worker, run pops each block and runs it outside the lock, and the destructor stops the worker
 * and joins it.
 */
#include "Platform/Dispatch/SerialQueue.h"

#include <utility>

namespace platform::dispatch {

// worker_ is declared last, so the thread starts only after the label, mutex and queue exist.
SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    std::deque<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Blocks not yet started are moved out and destroyed as the destructor ends, after the
        // join and outside the lock.
        dropped.swap(pending_);
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void SerialQueue::async(Block block) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        pending_.push_back(std::move(block));
    }
    wake_.notify_one();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

void SerialQueue::run() {
    for (;;) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) {
                return;
            }
            block = std::move(pending_.front());
            pending_.pop_front();
        }
        block();
    }
}

}  // namespace platform::dispatch
