/*
 * Checks that a SerialQueue runs its blocks in queue order on a thread of its own, where
 * isCurrent() is true only inside its blocks. When the queue goes away it waits for the running
 * block, drops the blocks still queued, and releases what those blocks captured.
 */
#include "Platform/Dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueueTest, RunsBlocksInOrderOnItsOwnThread) {
    std::vector<int> order;
    std::atomic<bool> done = false;
    std::thread::id ran;
    {
        SerialQueue queue("test");
        for (int i = 0; i < 5; ++i) {
            queue.async([&order, i] { order.push_back(i); });
        }
        queue.async([&] {
            ran = std::this_thread::get_id();
            EXPECT_TRUE(queue.isCurrent());
            done = true;
        });
        EXPECT_FALSE(queue.isCurrent());
        // Waits for the last block, because destroying the queue drops blocks that have not
        // started.
        while (!done) {
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // The blocks ran on the queue's thread, not on the test's.
    EXPECT_NE(ran, std::this_thread::get_id());
}

TEST(SerialQueueTest, GoingAwayWaitsForTheRunningBlockAndDropsTheRest) {
    std::atomic<bool> started = false;
    std::atomic<int> finished = 0;
    auto held = std::make_shared<int>(0);
    {
        SerialQueue queue("test");
        queue.async([&] {
            started = true;
            std::this_thread::sleep_for(50ms);
            ++finished;
        });
        // Takes held by copy, so the use count shows whether the dropped block's captures were
        // released.
        queue.async([&finished, held] { ++finished; });
        // Waits until the first block is running, so the queue goes away during its 50 ms sleep
        // with the second block still queued.
        while (!started) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Only the running block finished; the queued one was dropped without running.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(held.use_count(), 1) << "a dropped block still holds what it captured";
}

}  // namespace
}  // namespace platform::dispatch
