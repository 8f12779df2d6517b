#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::foundation {

// The SQLite file behind one UserDefaults instance: a table of key -> PropertyListBinary blob.
// It opens by the rules of SqliteStoreFile (damaged files and foreign logs moved aside byte for
// byte, another program's database never adopted). Opening reads and checks every value before
// anything is written; a value that does not read is left out with a console line and costs no
// other. Each write is one transaction, durable when it returns; a value nested deeper than the
// store can read back is refused with a line.
class UserDefaultsStore {
public:
    // Opens or creates the store at `file` and fills `values` with what it holds. A store that
    // cannot be read, or a folder or pipe in its place, is moved aside (console line) and a new
    // empty one is made there. Returns null, after a console line, when no store can be written at
    // `file`: `values` then holds what could still be read (a read-only file or folder), if any.
    static std::unique_ptr<UserDefaultsStore> open(const std::filesystem::path& file,
                                                   std::map<std::string, PropertyList>& values);
    ~UserDefaultsStore();
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    bool write(const std::string& key, const PropertyList& value);
    bool remove(const std::string& key);
    const std::filesystem::path& path() const { return path_; }

private:
    UserDefaultsStore(std::filesystem::path path, sqlite3* db, std::uint32_t tag);
    bool prepare();
    static int step(sqlite3_stmt* statement);
    // Runs `change` in a transaction of its own that also rewrites the store's tag.
    bool transact(sqlite3_stmt* change, std::string_view verb, const std::string& key);

    std::filesystem::path path_;
    std::string encoded_;  // the value being written
    sqlite3* db_;
    std::uint32_t tag_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* retag_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace platform::foundation
