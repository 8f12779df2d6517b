#include "Platform/Dispatch/MainQueue.h"

#include <glib.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

namespace platform::dispatch {

// The queue's hook into the default GLib main context. GLib allocates it (g_source_new) with room
// for the pointer back to the queue after the GSource header.
struct MainQueue::Source {
    GSource base;
    MainQueue* queue;

    static MainQueue& queueOf(GSource* source) { return *reinterpret_cast<Source*>(source)->queue; }

    static gboolean prepare(GSource* source, gint* timeout) {
        // Before the pending blocks are looked at: a block queued after that look by another thread
        // must find this thread recorded, and wake it.
        queueOf(source).loopThread_.store(static_cast<unsigned long>(pthread_self()));
        std::optional<int> wait = queueOf(source).pollTimeoutMilliseconds();
        *timeout = wait.value_or(-1);
        return wait == 0 ? TRUE : FALSE;
    }

    static gboolean check(GSource* source) { return queueOf(source).pollTimeoutMilliseconds() == 0 ? TRUE : FALSE; }

    static gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
        queueOf(source).dispatchDue();
        return G_SOURCE_CONTINUE;
    }

    static GSourceFuncs funcs;
};

GSourceFuncs MainQueue::Source::funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

namespace {

double sanitizedDelay(double seconds) { return std::isnan(seconds) || seconds < 0.0 ? 0.0 : seconds; }

}  // namespace

MainQueue& MainQueue::shared() {
    // Never destroyed: blocks and the GSource may outlive static destruction order.
    static MainQueue* queue = new MainQueue();
    return *queue;
}

MainQueue::MainQueue() {
    GSource* source = g_source_new(&Source::funcs, sizeof(Source));
    source_ = reinterpret_cast<Source*>(source);
    source_->queue = this;
    g_source_set_name(source, "main queue");
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, nullptr);
}

MainQueue::~MainQueue() {
    GSource* source = &source_->base;
    g_source_destroy(source);
    g_source_unref(source);
}

double MainQueue::realNow() const {
    lastReading_ = static_cast<double>(g_get_monotonic_time()) / 1e6;
    return lastReading_;
}

double MainQueue::clock() const { return mode_ == ClockMode::Virtual ? virtualNow_ : realNow(); }

double MainQueue::dueNow() const {
    if (mode_ == ClockMode::Virtual) {
        return virtualNow_;
    }
    // A block due now must sort after every pending block that is already due and before every one
    // that is not. While no pending block is due after the last reading, that reading sorts it just
    // as the clock would, and the clock (a slow call on some machines) is not read.
    // (Blocks queued for now are never due after it: their due times are earlier readings.)
    if (delayed_.empty() || delayed_.rbegin()->first.first <= lastReading_) {
        return lastReading_;
    }
    return realNow();
}

const MainQueue::Key* MainQueue::firstKey() const {
    if (ready_.empty()) {
        return delayed_.empty() ? nullptr : &delayed_.begin()->first;
    }
    if (delayed_.empty() || ready_.front().first < delayed_.begin()->first) {
        return &ready_.front().first;
    }
    return &delayed_.begin()->first;
}

double MainQueue::now() const {
    std::lock_guard lock(mutex_);
    return clock();
}

ClockMode MainQueue::clockMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

void MainQueue::async(Block block) { asyncAfter(0.0, std::move(block)); }

void MainQueue::asyncAfter(double seconds, Block block) {
    if (!block) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        double delay = sanitizedDelay(seconds);
        if (delay == 0.0) {
            ready_.emplace_back(Key{dueNow(), nextSequence_++}, std::move(block));
        } else {
            delayed_.emplace(Key{clock() + delay, nextSequence_++}, std::move(block));
        }
    }
    // The caller may be another thread while the main thread sleeps in poll(). The thread that turns
    // the loop is running this very call, so its next turn sees the block without a wake-up (which
    // is a system call).
    if (loopThread_.load() != static_cast<unsigned long>(pthread_self())) {
        g_main_context_wakeup(nullptr);
    }
}

void MainQueue::reset(ClockMode mode) {
    std::deque<std::pair<Key, Block>> droppedReady;
    std::map<Key, Block> droppedDelayed;
    {
        std::lock_guard lock(mutex_);
        droppedReady.swap(ready_);
        droppedDelayed.swap(delayed_);
        mode_ = mode;
        virtualNow_ = 0.0;
    }
    // The dropped blocks die here, outside the lock: destroying a block's captures may queue more work.
}

std::size_t MainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + delayed_.size();
}

std::optional<double> MainQueue::nextDueTime() const {
    std::lock_guard lock(mutex_);
    const Key* first = firstKey();
    if (first == nullptr) {
        return std::nullopt;
    }
    return first->first;
}

std::optional<int> MainQueue::pollTimeoutMilliseconds() const {
    std::lock_guard lock(mutex_);
    const Key* first = firstKey();
    if (running_ || first == nullptr) {
        return std::nullopt;
    }
    double due = first->first;
    if (mode_ == ClockMode::Virtual) {
        // Virtual time moves only through advance().
        return due <= virtualNow_ ? std::optional<int>(0) : std::nullopt;
    }
    if (due <= lastReading_) {
        return 0;
    }
    double now = realNow();
    if (due <= now) {
        return 0;
    }
    double milliseconds = std::ceil((due - now) * 1000.0);
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(milliseconds));
}

MainQueue::Step MainQueue::runOne(double limit, std::uint64_t maxSequence) {
    Block block;
    {
        std::lock_guard lock(mutex_);
        const Key* first = running_ ? nullptr : firstKey();
        if (first == nullptr) {
            return Step::Idle;
        }
        if (first->first > limit || first->second > maxSequence) {
            return Step::NotDue;
        }
        if (mode_ == ClockMode::Virtual && first->first > virtualNow_) {
            virtualNow_ = first->first;
        }
        if (!ready_.empty() && first == &ready_.front().first) {
            block = std::move(ready_.front().second);
            ready_.pop_front();
        } else {
            block = std::move(delayed_.begin()->second);
            delayed_.erase(delayed_.begin());
        }
        running_ = true;
    }
    // No exception may leave a GLib callback; a throwing block is reported and the queue goes on.
    try {
        block();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "main queue: a block threw: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "main queue: a block threw\n");
    }
    block = nullptr;
    std::lock_guard lock(mutex_);
    running_ = false;
    return Step::Ran;
}

std::size_t MainQueue::dispatchDue() {
    double limit = 0.0;
    std::uint64_t maxSequence = 0;
    {
        std::lock_guard lock(mutex_);
        if (running_ || nextSequence_ == 0) {
            return 0;
        }
        limit = clock();
        maxSequence = nextSequence_ - 1;
    }
    std::size_t count = 0;
    while (runOne(limit, maxSequence) == Step::Ran) {
        ++count;
    }
    return count;
}

std::size_t MainQueue::drain() {
    constexpr auto anySequence = std::numeric_limits<std::uint64_t>::max();
    double limit = 0.0;
    {
        std::lock_guard lock(mutex_);
        limit = mode_ == ClockMode::Virtual ? virtualNow_ : lastReading_;
    }
    std::size_t count = 0;
    for (;;) {
        Step step = runOne(limit, anySequence);
        if (step == Step::NotDue) {
            // Not due by the last reading: the clock says whether it is due now.
            double current = now();
            if (current <= limit) {
                break;
            }
            limit = current;
            step = runOne(limit, anySequence);
        }
        if (step != Step::Ran) {
            break;
        }
        ++count;
    }
    return count;
}

std::size_t MainQueue::advance(double seconds) {
    double target = 0.0;
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            return 0;
        }
        if (mode_ == ClockMode::Real) {
            target = std::numeric_limits<double>::quiet_NaN();
        } else {
            target = virtualNow_ + sanitizedDelay(seconds);
        }
    }
    if (std::isnan(target)) {
        return drain();
    }
    std::size_t count = 0;
    while (runOne(target, std::numeric_limits<std::uint64_t>::max()) == Step::Ran) {
        ++count;
    }
    std::lock_guard lock(mutex_);
    virtualNow_ = std::max(virtualNow_, target);
    return count;
}

bool MainQueue::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    if (condition()) {
        return true;
    }
    bool expired = false;
    double milliseconds = std::ceil(sanitizedDelay(timeoutSeconds) * 1000.0);
    guint interval = milliseconds >= static_cast<double>(UINT_MAX) ? UINT_MAX : static_cast<guint>(milliseconds);
    guint timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, interval,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    while (!expired && !condition()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!expired) {
        g_source_remove(timer);
    }
    return condition();
}

}  // namespace platform::dispatch
