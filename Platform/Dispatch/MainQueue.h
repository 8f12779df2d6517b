#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform::dispatch {

// Which clock the main queue runs on. The app always runs on the real (monotonic) clock; tests
// switch to the virtual clock so that delays and animations run instantly and deterministically.
enum class ClockMode { Real, Virtual };

// The one serial queue that everything touching app state runs on.
//
// Order: a block runs after every block queued before it whose due time is not later; delayed
// blocks run by due time, blocks with the same due time in the order they were queued. A block
// never runs inside the call that queued it (async and asyncAfter only enqueue), and never inside
// another block: drain()/advance() called from a running block do nothing.
//
// In the running app the queue is a GSource on the default GLib main context, so whatever iterates
// that context (g_main_loop_run, GTK, runUntil below) runs the queued work. Each dispatch runs the
// blocks that were due when it started; blocks they queue wait for the next iteration, so I/O keeps
// flowing even when blocks keep re-queueing themselves.
//
// Threads: async/asyncAfter may be called from any thread (they wake the main context); blocks run
// on the thread that iterates the default main context, or calls drain()/advance().
class MainQueue {
public:
    using Block = std::function<void()>;

    static MainQueue& shared();

    void async(Block block);
    // Non-positive or NaN delays count as zero.
    void asyncAfter(double seconds, Block block);

    // The queue clock in seconds: monotonic real time, or virtual time (0 after a reset to Virtual).
    double now() const;
    ClockMode clockMode() const;

    // Drops every pending block and switches the clock. Meant for tests (call it in SetUp).
    void reset(ClockMode mode);

    // Runs every block due now, including blocks queued by the blocks it runs (if they are due).
    // Returns how many ran.
    std::size_t drain();
    // Virtual clock only: moves time forward by `seconds`, running each block as its due time is
    // reached (now() equals that due time while it runs), then drains at the new time. On the real
    // clock it only drains. Returns how many ran.
    std::size_t advance(double seconds);

    std::size_t pendingCount() const;
    // Due time of the earliest pending block, if any.
    std::optional<double> nextDueTime() const;

    // Iterates the default GLib main context (which also runs due blocks) until `condition` holds
    // or `timeoutSeconds` of real time have passed. Returns the final value of `condition`.
    // For code that needs real loop iteration (libsoup, GIO); virtual time does not move here.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

private:
    MainQueue();
    ~MainQueue();

    struct Source;
    using Key = std::pair<double, std::uint64_t>;  // due time, queue order

    enum class Step { Ran, NotDue, Idle };  // Idle: nothing pending, or a block is running

    Step runOne(double limit, std::uint64_t maxSequence);
    // Reads the monotonic clock and keeps the reading. Callers hold mutex_.
    double realNow() const;
    // The queue clock: virtual time, or a fresh real reading. Callers hold mutex_.
    double clock() const;
    // The due time of a block queued now. Callers hold mutex_.
    double dueNow() const;
    // The key of the block that runs next, if any. Callers hold mutex_.
    const Key* firstKey() const;
    std::optional<int> pollTimeoutMilliseconds() const;
    std::size_t dispatchDue();

    mutable std::mutex mutex_;
    // Blocks queued for now, in queue order (their keys never decrease), and blocks queued with a
    // delay, by key; the next block is the one with the smaller key of the two fronts.
    std::deque<std::pair<Key, Block>> ready_;
    std::map<Key, Block> delayed_;
    std::uint64_t nextSequence_ = 0;
    ClockMode mode_ = ClockMode::Real;
    double virtualNow_ = 0.0;
    mutable double lastReading_ = 0.0;  // the last real clock reading (never later than the clock)
    bool running_ = false;  // a block is running: drain()/advance() do not nest
    std::atomic<unsigned long> loopThread_{0};  // pthread id of the thread that last turned the loop
    Source* source_ = nullptr;
};

}  // namespace platform::dispatch
