#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers may be removed from destructors that run at exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::optional<std::string> name, Observer observer) {
    auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(name), std::move(observer)});
    entries_.push_back(entry);
    return ObserverToken{entry->id};
}

void NotificationCenter::removeObserver(ObserverToken token) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry->id == token.id; });
    if (found != entries_.end()) {
        (*found)->removed = true;
        entries_.erase(found);
    }
}

void NotificationCenter::post(const std::string& name, std::optional<PropertyList::Dictionary> userInfo) {
    const Notification notification{name, std::move(userInfo)};
    // A snapshot keeps each entry (and its observer) alive even if it is removed while it runs.
    const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& entry : snapshot) {
        if (!entry->removed && (!entry->name || *entry->name == name) && entry->observer) {
            entry->observer(notification);
        }
    }
}

}  // namespace platform::foundation
