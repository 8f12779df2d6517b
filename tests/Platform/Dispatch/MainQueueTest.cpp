/*
 * Exercises the process-wide MainQueue in its two clock modes. In virtual mode time moves only
 * through advance(), drain() runs just the blocks due now, and runUntil() spins the GLib loop
 * without moving time; in real mode delayed blocks fall due by the wall clock and run from the
 * GLib loop or from drain(). The fixture resets the shared queue to virtual mode before and after
 * each test, and record() logs each block's name with the queue time it ran at, so tests compare
 * ordered name@time strings.
 */
#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;

class MainQueueTest : public ::testing::Test {
protected:
    // shared() returns one instance for the whole process, so both resets keep one test's pending
    // blocks and clock from reaching the next.
    void SetUp() override { queue.reset(ClockMode::Virtual); }
    void TearDown() override { queue.reset(ClockMode::Virtual); }

    // Queues a block that records its name and the queue time it ran at.
    void record(const std::string& name, double delay = -1.0) {
        // The name is copied into the block, but now() is read when the block runs, so the string
        // records run time, not queuing time.
        auto block = [this, name] { ran.push_back(name + "@" + std::to_string(queue.now())); };
        if (delay < 0.0) {
            queue.async(block);
        } else {
            queue.asyncAfter(delay, block);
        }
    }
    // std::to_string prints six decimals, so expected entries must be built with at() rather than
    // written as literals.
    static std::string at(const std::string& name, double time) { return name + "@" + std::to_string(time); }

    MainQueue& queue = MainQueue::shared();
    std::vector<std::string> ran;
};

TEST_F(MainQueueTest, AsyncRunsInQueueOrderAndNeverInsideTheQueuingCall) {
    bool ranInline = false;
    queue.async([&] { ranInline = true; });
    EXPECT_FALSE(ranInline);
    record("b");
    record("c");
    EXPECT_EQ(queue.pendingCount(), 3u);
    // The count includes the unrecorded first block, which is why ran holds only b and c.
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_TRUE(ranInline);
    EXPECT_EQ(ran, (std::vector<std::string>{at("b", 0), at("c", 0)}));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST_F(MainQueueTest, DelayedBlocksRunByDueTimeWithTiesInQueueOrder) {
    record("a", 0.5);
    record("b", 0.25);
    record("c", 0.5);
    record("d");
    record("e", 0.25);
    record("f", 0.0);
    queue.asyncAfter(-1.0, [this] { ran.push_back(at("g", queue.now())); });  // negative counts as zero
    queue.asyncAfter(std::numeric_limits<double>::quiet_NaN(), [this] { ran.push_back("nan"); });
    queue.asyncAfter(2.0, [this] { ran.push_back("late"); });

    // Only blocks due at time 0 run: d, the zero delay, the negative delay and the NaN delay, in
    // queue order; drain does not move time.
    EXPECT_EQ(queue.drain(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{at("d", 0), at("f", 0), at("g", 0), "nan"}));
    ran.clear();

    EXPECT_EQ(queue.advance(0.125), 0u);
    EXPECT_EQ(queue.now(), 0.125);
    // Moving to 1.0 runs each delayed block with now() equal to its own due time, ties in queue
    // order, and leaves the one due at 2.0.
    EXPECT_EQ(queue.advance(0.875), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{at("b", 0.25), at("e", 0.25), at("a", 0.5), at("c", 0.5)}));
    EXPECT_EQ(queue.now(), 1.0);
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.nextDueTime(), 2.0);
}

TEST_F(MainQueueTest, BlocksQueuedWhileDrainingRunInTheSameDrainAfterEarlierOnes) {
    queue.async([this] {
        ran.push_back("a");
        queue.async([this] {
            ran.push_back("a2");
            queue.async([this] { ran.push_back("a3"); });
        });
        queue.asyncAfter(0.25, [this] { ran.push_back("delayed"); });
    });
    queue.async([this] { ran.push_back("b"); });

    // Four blocks: a2 and a3, queued during the drain, run after b, which was queued before them;
    // the delayed block waits for advance.
    EXPECT_EQ(queue.drain(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a2", "a3"}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.advance(0.25), 1u);
    EXPECT_EQ(ran.back(), "delayed");
}

TEST_F(MainQueueTest, AdvanceRunsWorkQueuedDuringItAtItsOwnDueTime) {
    // A chain like an animation: each step queues the next 0.25 s later.
    std::vector<double> steps;
    std::function<void()> step = [&] {
        steps.push_back(queue.now());
        if (steps.size() < 10) {
            queue.asyncAfter(0.25, step);
        }
    };
    queue.asyncAfter(0.25, step);
    queue.asyncAfter(0.5, [&] { queue.async([&] { ran.push_back(at("async-from-delayed", queue.now())); }); });

    // Six blocks: steps at 0.25, 0.5, 0.75 and 1.0 (a block due exactly at the end time runs), the
    // block due at 0.5, and the async block it queued.
    EXPECT_EQ(queue.advance(1.0), 6u);
    EXPECT_EQ(steps, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    // The async block runs at 0.5, before the step due at 0.75.
    EXPECT_EQ(ran, (std::vector<std::string>{at("async-from-delayed", 0.5)}));
    // The remaining six steps run at 1.25 through 2.5, the chain stopping after ten, and time
    // still ends at the full 11.0.
    EXPECT_EQ(queue.advance(10.0), 6u);
    EXPECT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps.back(), 2.5);
    EXPECT_EQ(queue.now(), 11.0);
}

TEST_F(MainQueueTest, DrainAndAdvanceInsideABlockDoNotNest) {
    queue.async([this] {
        record("inner");
        queue.asyncAfter(0.25, [this] { ran.push_back("delayed"); });
        // Nested drain and advance return 0 and do nothing; the block queued by record still runs
        // later in the outer drain.
        EXPECT_EQ(queue.drain(), 0u);
        EXPECT_EQ(queue.advance(1.0), 0u);
        ran.push_back("outer-end");
    });
    queue.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer-end", at("inner", 0)}));
    // The nested advance(1.0) was ignored, so the delayed block stays pending and time stays 0.
    EXPECT_EQ(queue.now(), 0.0);
}

TEST_F(MainQueueTest, ThrowingBlockDoesNotStopTheQueue) {
    queue.async([] { throw std::runtime_error("boom"); });
    record("after");
    // The throwing block still counts, and the exception does not leave drain, since the test
    // would otherwise fail here.
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{at("after", 0)}));
}

TEST_F(MainQueueTest, ResetDropsPendingWorkAndRestartsVirtualTime) {
    record("dropped");
    record("dropped-later", 1.0);
    // Runs "dropped" at time 0 and moves to 0.5, leaving "dropped-later" pending for reset to
    // discard.
    queue.advance(0.5);
    ran.clear();
    queue.reset(ClockMode::Virtual);
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_EQ(queue.now(), 0.0);
    EXPECT_EQ(queue.advance(5.0), 0u);
    EXPECT_TRUE(ran.empty());
}

TEST_F(MainQueueTest, GLibLoopRunsDueBlocksButVirtualTimeStandsStill) {
    record("due");
    record("delayed", 0.25);
    // In virtual mode the loop runs the due block, but the delayed one never falls due because
    // time does not move; runUntil returns false on timeout.
    EXPECT_TRUE(queue.runUntil([this] { return !ran.empty(); }, 5.0));
    EXPECT_FALSE(queue.runUntil([] { return false; }, 0.05));
    EXPECT_EQ(ran, (std::vector<std::string>{at("due", 0)}));
    EXPECT_EQ(queue.pendingCount(), 1u);
}

TEST_F(MainQueueTest, RealClockRunsFromTheGLibLoopInOrderAndAfterTheDelay) {
    queue.reset(ClockMode::Real);
    double start = queue.now();
    double delayedAt = 0.0;
    std::vector<int> order;
    queue.asyncAfter(0.05, [&] {
        delayedAt = queue.now();
        order.push_back(3);
    });
    queue.async([&] { order.push_back(1); });
    queue.async([&] { order.push_back(2); });
    EXPECT_TRUE(queue.runUntil([&] { return order.size() == 3; }, 5.0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Although queued first, the delayed block runs last, and at least its 0.05 s delay after it
    // was queued.
    EXPECT_GE(delayedAt - start, 0.05);
}

// The queue reads the real clock only where the reading can change the order; a timer that fell
// due while nothing asked the queue still runs before the blocks queued after that.
TEST_F(MainQueueTest, RealClockTimerThatFellDueRunsBeforeBlocksQueuedAfterIt) {
    queue.reset(ClockMode::Real);
    std::vector<std::string> order;
    auto note = [&order](const char* name) { return [&order, name] { order.emplace_back(name); }; };
    queue.async(note("first"));
    queue.asyncAfter(0.2, note("timer"));
    queue.async(note("second"));  // queued before the timer fell due
    // 300 ms is longer than the 0.2 s delay, so the timer has fallen due before "third" is queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    queue.async(note("third"));  // queued after it fell due
    queue.asyncAfter(30.0, note("late"));
    queue.async(note("fourth"));
    EXPECT_EQ(queue.drain(), 5u);
    // Five blocks run; the block due in 30 s stays pending.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "timer", "third", "fourth"}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    queue.reset(ClockMode::Virtual);
}

TEST_F(MainQueueTest, RealClockDrainRunsATimerThatFellDueSinceTheQueueLastLooked) {
    queue.reset(ClockMode::Real);
    int runs = 0;
    queue.asyncAfter(0.2, [&runs] { ++runs; });
    // The timer is not due yet, so nothing runs.
    EXPECT_EQ(queue.drain(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // No loop ran in between; drain itself sees that the timer fell due.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainQueueTest, BlocksQueuedFromAnotherThreadWakeTheLoopAndRunOnIt) {
    queue.reset(ClockMode::Real);
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        queue.async([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    });
    // A long timeout: the loop must be woken by the other thread's async, not by the timer.
    EXPECT_TRUE(queue.runUntil([&] { return done.load(); }, 30.0));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace

namespace {

// Each run of spin queues spin again, so a dispatch that kept running newly queued blocks would
// never return to the loop.
TEST_F(MainQueueTest, SelfRequeueingBlockDoesNotStarveTheGLibLoop) {
    int runs = 0;
    std::function<void()> spin = [&] {
        ++runs;
        queue.async(spin);
    };
    queue.async(spin);
    // The loop's own timer must still fire: each dispatch runs only what was queued before it.
    EXPECT_FALSE(queue.runUntil([] { return false; }, 0.05));
    EXPECT_GT(runs, 1);
    // Drops the still-queued spin block before the local it refers to goes out of scope.
    queue.reset(ClockMode::Virtual);
}

}  // namespace
