#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

struct Notification {
    std::string name;
    std::optional<PropertyList::Dictionary> userInfo;
};

// Identifies one added observer; pass it back to removeObserver. A default token names nothing.
struct ObserverToken {
    std::uint64_t id = 0;
    friend bool operator==(const ObserverToken&, const ObserverToken&) = default;
};

// Synchronous notifications: post() calls every matching observer, in the order they were added,
// before it returns. Observers added during a post are not called for that post; an observer
// removed during a post (by itself or another) is not called after its removal.
// Main queue only (no locks).
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty `name` observes every notification.
    ObserverToken addObserver(std::optional<std::string> name, Observer observer);
    // Removing an unknown or already removed token does nothing.
    void removeObserver(ObserverToken token);

    void post(const std::string& name, std::optional<PropertyList::Dictionary> userInfo = std::nullopt);

    std::size_t observerCount() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id;
        std::optional<std::string> name;
        Observer observer;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform::foundation
