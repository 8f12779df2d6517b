// Adding a favourite with n stored: the app's store (encode the list, keep it in the user defaults'
// SQLite file, announce, one console line per entry) against writing the same bytes into a SQLite
// file of the same kind directly.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Features/FavouritesManager.h"
#include "bench/BenchSupport.h"

namespace {

using platform::foundation::PropertyList;

std::string imageURL(std::int64_t i) {
    return "https://images.pravix.invalid/generated/2024/06/" + std::to_string(1000000 + i) + ".png";
}

std::vector<pravix::FavouritesEntityPtr> storedList(std::int64_t count) {
    std::vector<pravix::FavouritesEntityPtr> list;
    for (std::int64_t i = 0; i < count; ++i) {
        auto entry = std::make_shared<pravix::FavouritesEntity>();
        entry->favImageUrl = imageURL(i);
        entry->favId = pravix::favIdFromURL(entry->favImageUrl);
        entry->createdDate = platform::foundation::Date(740000000.0 + static_cast<double>(i) * 61.25);
        list.push_back(std::move(entry));
    }
    return list;
}

void appAddFavourite(benchmark::State& state) {
    pravix::bench::ScratchFolder folder;
    platform::foundation::UserDefaults defaults(folder.path(), "com.dovrel.tessaly");
    pravix::FavouritesManager manager(defaults);
    manager.favourites = storedList(state.range(0));
    manager.saveFavourites();
    const std::string added = imageURL(state.range(0));
    for (auto _ : state) {
        manager.addFavourite(added);
        state.PauseTiming();
        manager.favourites.pop_back();  // back to n stored
        state.ResumeTiming();
    }
}

struct Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_close_v2(db);
    }
};

// The bytes the store writes for n + 1 entries, upserted under the same key into a table of the same
// kind, in a file with the same journal and sync settings.
void bareUpsertFavourites(benchmark::State& state) {
    pravix::bench::ScratchFolder folder;
    auto list = storedList(state.range(0) + 1);
    const auto json = platform::foundation::JsonEncoder().encode(list);
    const std::string bytes = platform::foundation::PropertyListBinary::encode(PropertyList(PropertyList::Data(json->begin(), json->end())));

    Database database;
    sqlite3_open_v2((folder.path() / "bare.sqlite").c_str(), &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_exec(database.db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(database.db, "INSERT OR REPLACE INTO defaults(key, value) VALUES(?1, ?2)", -1, &database.upsert,
                       nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(database.upsert, 1, "favorites", -1, SQLITE_STATIC);
        sqlite3_bind_blob64(database.upsert, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
        if (sqlite3_step(database.upsert) != SQLITE_DONE) {
            state.SkipWithError("the upsert failed");
        }
        sqlite3_reset(database.upsert);
    }
}

BENCHMARK(appAddFavourite)->Name("favourite_add/app")->Arg(10)->Arg(1000)->Arg(10000)->UseRealTime();
BENCHMARK(bareUpsertFavourites)->Name("favourite_add/bare")->Arg(10)->Arg(1000)->Arg(10000)->UseRealTime();

}  // namespace
