#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace pravix::desktop {

// Hands work to a web view's host in the order WebKit reported it, where some of it must first
// wait for an answer from the page (which frame a navigation can have come from): a message that
// follows a navigation is not told before it. Work may destroy the owner of this queue; nothing of
// it is touched afterwards. Dropping the queue drops the work not yet run. Main thread only.
class OrderedDeliveries {
public:
    using Work = std::function<void()>;

    OrderedDeliveries() = default;
    OrderedDeliveries(const OrderedDeliveries&) = delete;
    OrderedDeliveries& operator=(const OrderedDeliveries&) = delete;

    // Queues `work`; a ready one runs as soon as everything queued before it has run, possibly
    // inside this call. Returns the ticket to mark it ready with.
    std::uint64_t add(Work work, bool ready);
    // The work of `ticket` may run now (in turn); an unknown ticket is ignored.
    void markReady(std::uint64_t ticket);

    std::size_t waiting() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t ticket;
        bool ready;
        Work work;
    };
    void runReady();

    std::deque<Entry> entries_;
    std::uint64_t nextTicket_ = 1;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pravix::desktop
