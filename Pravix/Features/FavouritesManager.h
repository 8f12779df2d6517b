#pragma once

#include "Pravix/Features/FavouritesEntity.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravix {

// Posted through the default notification centre after every save, with no user information.
inline constexpr const char* favouritesListDidChangeNotification = "FavouritesListDidChange";

// The identifier of a favourite: the first non-empty "."-separated piece of the text after the
// last "/", or a fresh random UUID text when there is none.
std::string favIdFromURL(std::string_view url);

// The user's favourite images, in the order of adding, kept in user defaults under "favorites"
// as the JSON text of an array of entries. The in-memory list is authoritative once loaded.
// Main queue only.
class FavouritesManager {
public:
    // Created on first use with the standard user defaults; lives for the process.
    static FavouritesManager& shared();

    // Reads the stored list once (loadSavedFavourites).
    explicit FavouritesManager(platform::foundation::UserDefaults& userDefaults);
    FavouritesManager(const FavouritesManager&) = delete;
    FavouritesManager& operator=(const FavouritesManager&) = delete;

    std::vector<FavouritesEntityPtr> favourites;
    const std::string favoritesKey = "favorites";
    // Where a stored list that could not be read is kept before the first save replaces it.
    static constexpr const char* unreadableFavoritesKey = "favorites.unreadable";

    void addFavourite(const std::string& url);
    void removeFavourite(const std::string& url);
    void saveFavourites();
    void loadSavedFavourites();

private:
    struct EncodedEntry {
        FavouritesEntityPtr entry;
        std::string text;
    };

    // The list as the JSON text it is stored as, or empty when an entry cannot be encoded.
    std::optional<platform::foundation::PropertyList::Data> encodedList();
    void keepUnreadableValueAside();

    platform::foundation::UserDefaults& userDefaults_;
    // A stored value that was present but could not be read; written aside at the next save so
    // that the user's old list is never silently overwritten.
    std::optional<platform::foundation::PropertyList> unreadableStoredValue_;
    // Each entry of the last save with its JSON text, in list order.
    std::vector<EncodedEntry> encodedEntries_;
};

}  // namespace pravix
