#include "Desktop/OrderedDeliveries.h"

#include <utility>

namespace pravix::desktop {

std::uint64_t OrderedDeliveries::add(Work work, bool ready)
{
    const std::uint64_t ticket = nextTicket_++;
    entries_.push_back(Entry{ticket, ready, std::move(work)});
    runReady();
    return ticket;
}

void OrderedDeliveries::markReady(std::uint64_t ticket)
{
    for (auto& entry : entries_) {
        if (entry.ticket == ticket) {
            entry.ready = true;
            break;
        }
    }
    runReady();
}

void OrderedDeliveries::runReady()
{
    if (running_) {
        return;  // the outer call goes on with what was queued meanwhile
    }
    const std::weak_ptr<bool> alive = alive_;
    running_ = true;
    while (!entries_.empty() && entries_.front().ready) {
        Work work = std::move(entries_.front().work);
        entries_.pop_front();
        if (work) {
            work();
        }
        if (alive.expired()) {
            return;  // the work let go of this queue's owner
        }
    }
    running_ = false;
}

}  // namespace pravix::desktop
