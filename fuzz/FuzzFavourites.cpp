// The stored favourites, starting from any stored value and going through any sequence of adds and
// removes:
// - a stored list that reads is taken whole; one that does not is kept aside, byte for byte, by
//   the first save, never silently replaced;
// - after every change the store holds exactly the list in memory (ids, links and dates read back
//   equal), in the order of adding, with the removed ids gone;
// - writing a list that was read back gives the same bytes (the stored form is stable; a date of
//   negative zero, stored as "-0", reads back as zero, so the check runs on a list read once);
// - a list that cannot be written (a date that is no number, a link that is no UTF-8) changes
//   nothing that is stored.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Utf8.h"
#include "Pravix/Features/FavouritesManager.h"
#include "fuzz/FuzzProperty.h"

namespace foundation = platform::foundation;
using pravix::FavouritesManager;

namespace {

struct Favourite {
    std::string id;
    std::string url;
    double date;
};


void checkStoredList(foundation::UserDefaults& defaults, const std::vector<Favourite>& expected,
                     const FavouritesManager& manager) {
    FUZZ_REQUIRE(manager.favourites.size() == expected.size());
    FavouritesManager reader(defaults);
    FUZZ_REQUIRE(reader.favourites.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::vector<pravix::FavouritesEntityPtr>* lists[] = {&manager.favourites, &reader.favourites};
        for (const auto* list : lists) {
            const auto& entry = *(*list)[i];
            FUZZ_REQUIRE(entry.favId == expected[i].id);
            FUZZ_REQUIRE(entry.favImageUrl == expected[i].url);
            FUZZ_REQUIRE(entry.createdDate.timeIntervalSinceReferenceDate() == expected[i].date);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole console;
    FuzzedDataProvider input(data, size);
    foundation::UserDefaults defaults;  // in memory

    // What was stored before: usually a data value (the list's JSON), sometimes a value of
    // another kind.
    const std::string storedText = input.ConsumeRandomLengthString(400);
    std::optional<foundation::PropertyList> stored;
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        break;
    case 1:
        stored = foundation::PropertyList(storedText);
        break;
    default:
        stored = foundation::PropertyList(foundation::PropertyList::Data(storedText.begin(), storedText.end()));
        break;
    }
    if (stored) defaults.set(*stored, "favorites");

    std::vector<Favourite> expected;
    bool readable = !stored;
    if (stored && stored->dataIf() != nullptr) {
        const auto list = foundation::JsonDecoder().decode<std::vector<pravix::FavouritesEntityPtr>>(*stored->dataIf());
        if (list) {
            readable = true;
            for (const auto& entry : *list) {
                expected.push_back({entry->favId, entry->favImageUrl, entry->createdDate.timeIntervalSinceReferenceDate()});
            }
        }
    }

    FavouritesManager manager(defaults);
    FUZZ_REQUIRE(manager.favourites.size() == expected.size());
    bool saved = false;
    std::vector<std::string> links;
    while (input.remaining_bytes() > 0) {
        // Links repeat, and share their last part, often enough to remove what was added.
        std::string link;
        if (!links.empty() && input.ConsumeBool()) {
            link = links[input.ConsumeIntegralInRange<std::size_t>(0, links.size() - 1)];
        } else {
            link = input.PickValueInArray({"https://x.invalid/a/", "https://x.invalid/b/", "", "file:///"}) +
                   input.ConsumeRandomLengthString(24);
            links.push_back(link);
        }
        const auto before = defaults.objectForKey("favorites");
        if (input.ConsumeBool()) {
            const double now = input.ConsumeBool() ? input.ConsumeFloatingPoint<double>()
                                                   : std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            foundation::Date::setFixedNow(foundation::Date(now));
            manager.addFavourite(link);
            // JSON holds neither a date that is no number nor text that is no UTF-8.
            const bool writable = std::isfinite(now) && foundation::isValidUtf8(link);
            // The entry stays in memory either way; only a list that can be written is stored.
            expected.push_back({manager.favourites.back()->favId, link, now});
            if (!writable) {
                FUZZ_REQUIRE(defaults.objectForKey("favorites") == before);
                expected.pop_back();
                manager.favourites.pop_back();
                continue;
            }
        } else {
            const std::string id = pravix::favIdFromURL(link);
            std::erase_if(expected, [&](const Favourite& entry) { return entry.id == id; });
            manager.removeFavourite(link);
        }
        if (!saved && stored && !readable) {
            // The unreadable value went aside, as it was.
            FUZZ_REQUIRE(defaults.objectForKey(FavouritesManager::unreadableFavoritesKey) == stored);
        }
        saved = true;
        checkStoredList(defaults, expected, manager);
    }
    foundation::Date::setFixedNow(std::nullopt);

    // The stored form is stable: a list read back and written again is the same bytes.
    if (saved) {
        FavouritesManager(defaults).saveFavourites();
        const auto bytes = defaults.objectForKey("favorites");
        FavouritesManager(defaults).saveFavourites();
        FUZZ_REQUIRE(defaults.objectForKey("favorites") == bytes);
    }
    return 0;
}
