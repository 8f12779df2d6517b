#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::foundation {

// The SQLite file behind one UserDefaults instance: a table of key -> PropertyListBinary blob.
// Opening reads every value; each write is one autocommit transaction, durable when it returns.
class UserDefaultsStore {
public:
    // Opens or creates the store at `file` and fills `values` with what it holds. A store that
    // cannot be read is moved aside (console line) and a new empty one is made in its place.
    // Returns null, after a console line, when no store can be opened at `file`.
    static std::unique_ptr<UserDefaultsStore> open(const std::filesystem::path& file,
                                                   std::map<std::string, PropertyList>& values);
    ~UserDefaultsStore();
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    bool write(const std::string& key, const PropertyList& value);
    bool remove(const std::string& key);
    const std::filesystem::path& path() const { return path_; }

private:
    UserDefaultsStore(std::filesystem::path path, sqlite3* db);
    bool run(sqlite3_stmt* statement, const char* what);

    std::filesystem::path path_;
    sqlite3* db_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace platform::foundation
