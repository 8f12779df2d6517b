/*
 * Keeps the favourites list in memory and in user defaults. The constructor loads the stored JSON
 * array once. Each add or remove changes the in-memory list and then saves the whole list. A save
 * encodes only entries that were not in the last save and reuses the kept text of the others. It
 * writes aside any earlier unreadable stored value before overwriting it, then posts the change
 * notice the grid listens for.
 */
#include "Pravix/Features/FavouritesManager.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UUID.h"
#include "Pravix/Features/StoredValueAside.h"

#include <algorithm>

namespace pravix {

using platform::foundation::Console;
using platform::foundation::JsonDecoder;
using platform::foundation::JsonEncoder;
using platform::foundation::PropertyList;

std::string favIdFromURL(std::string_view url) {
    std::string_view last = url;
    if (auto slash = url.rfind('/'); slash != std::string_view::npos) {
        last = url.substr(slash + 1);
    }
    std::size_t start = last.find_first_not_of('.');
    if (start == std::string_view::npos) {
        return platform::foundation::UUID().uuidString();
    }
    std::size_t end = last.find('.', start);
    return std::string(last.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

FavouritesManager& FavouritesManager::shared() {
    static FavouritesManager* instance = new FavouritesManager(platform::foundation::UserDefaults::standard());
    return *instance;
}

FavouritesManager::FavouritesManager(platform::foundation::UserDefaults& userDefaults) : userDefaults_(userDefaults) {
    loadSavedFavourites();
}

void FavouritesManager::addFavourite(const std::string& url) {
    auto entry = std::make_shared<FavouritesEntity>();
    entry->favId = favIdFromURL(url);
    entry->createdDate = platform::foundation::Date::now();
    entry->favImageUrl = url;
    favourites.push_back(std::move(entry));
    saveFavourites();
}

void FavouritesManager::removeFavourite(const std::string& url) {
    std::string id = favIdFromURL(url);
    Console::print("removing from fav: " + id);
    // Removes every entry with that id, so two URLs whose last pieces give the same id go
    // together; an id that matches nothing still saves.
    std::erase_if(favourites, [&](const FavouritesEntityPtr& entry) { return entry->favId == id; });
    saveFavourites();
}

std::optional<PropertyList::Data> FavouritesManager::encodedList() {
    // The compact JSON text of the array is its entries' texts joined by "," inside "[" "]"; an
    // entry never changes once made, so its text is made once and kept while it is in the list.
    std::vector<EncodedEntry> texts;
    texts.reserve(favourites.size());
    // Two for the brackets. Each entry then adds its text plus one for a comma, one more than
    // needed, so the reserve is never short.
    std::size_t size = 2;
    std::size_t cached = 0;
    for (const auto& entry : favourites) {
        // One forward pass is enough because entries are only appended or erased, so the list and
        // the cache keep the same relative order; entries are matched by pointer.
        while (cached < encodedEntries_.size() && encodedEntries_[cached].entry != entry) {
            ++cached;  // removed since the last save
        }
        if (cached < encodedEntries_.size()) {
            texts.push_back(std::move(encodedEntries_[cached++]));
        } else {
            auto text = JsonEncoder().encode(entry);
            // One entry that fails to encode fails the whole save. Texts already moved out of
            // encodedEntries_ are lost, which is why saveFavourites clears it.
            if (!text) {
                return std::nullopt;
            }
            texts.push_back({entry, std::move(*text)});
        }
        size += texts.back().text.size() + 1;
    }
    encodedEntries_ = std::move(texts);

    PropertyList::Data list;
    list.reserve(size);
    list.push_back('[');
    for (const auto& [entry, text] : encodedEntries_) {
        // A size above one means an entry is already written, so the comma goes before every entry
        // but the first.
        if (list.size() > 1) {
            list.push_back(',');
        }
        list.insert(list.end(), text.begin(), text.end());
    }
    list.push_back(']');
    return list;
}

void FavouritesManager::saveFavourites() {
    auto encoded = encodedList();
    if (!encoded) {
        // After a failed encode the cache holds moved-from texts, so it is dropped and the next
        // save encodes every entry afresh. Nothing is written and no notice is posted.
        encodedEntries_.clear();
        return;
    }
    // The unreadable old value goes aside before the set below replaces it.
    keepUnreadableValueAside();
    userDefaults_.set(std::move(*encoded), favoritesKey);
    platform::foundation::NotificationCenter::defaultCenter().post(favouritesListDidChangeNotification);
    for (const auto& entry : favourites) {
        Console::print("Saving favourite with ID: ", entry->favId);
    }
}

void FavouritesManager::loadSavedFavourites() {
    auto stored = userDefaults_.objectForKey(favoritesKey);
    if (!stored) {
        return;
    }
    const PropertyList::Data* data = stored->dataIf();
    if (data == nullptr) {
        unreadableStoredValue_ = std::move(stored);
        return;
    }
    auto decoded = JsonDecoder().decode<std::vector<FavouritesEntityPtr>>(*data);
    if (!decoded) {
        unreadableStoredValue_ = std::move(stored);
        return;
    }
    favourites = std::move(*decoded);
    unreadableStoredValue_.reset();
}

void FavouritesManager::keepUnreadableValueAside() {
    if (!unreadableStoredValue_) {
        return;
    }
    keepStoredValueAside(userDefaults_, unreadableFavoritesKey, std::move(*unreadableStoredValue_), "favourites");
    unreadableStoredValue_.reset();
}

}  // namespace pravix
