#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::foundation {

class UserDefaultsStore;

// Key-value settings of one bundle identifier, kept in memory and persisted in SQLite at
// <dataDir>/Preferences/<bundleIdentifier>.sqlite (a "/" in the identifier becomes "_").
//
// Durability: every set/remove is its own committed transaction (WAL journal, synchronous=FULL)
// before it returns true, so an acknowledged write survives kill -9 and power loss alike.
// A store that cannot be read (not a database, corrupt pages, another program's database, a file
// damaged beside its log), or a folder or pipe in its place, is renamed with its log files to
// "<file>.unreadable-<unix seconds>" (byte for byte) with a console line, and the instance starts
// empty. A log that is not the store's own is renamed alone and never applied. One stored value
// that does not read is left out with a console line and costs no other; a value nested deeper
// than can be read back is not written (a line, and set returns false).
// A store that cannot be written (a read-only file or folder) is left untouched: its values are
// read if they can be, and changes stay in memory, after one console line.
//
// Main queue only (no locks).
class UserDefaults {
public:
    // Volatile instance: nothing is read or written on disk.
    UserDefaults();
    // Instance backed by the store of `bundleIdentifier` in `dataDir` (created when missing).
    UserDefaults(const std::filesystem::path& dataDir, const std::string& bundleIdentifier);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process-wide instance. It is volatile until configure() points it at a store; the
    // reference stays valid across configure() calls (holders keep working on the new store).
    static UserDefaults& standard();
    // Called once at launch; tests may call it again with a fresh folder, or configureVolatile()
    // to get an empty in-memory standard instance.
    static void configure(const std::filesystem::path& dataDir, const std::string& bundleIdentifier);
    static void configureVolatile();

    // The stored value, or empty.
    std::optional<PropertyList> objectForKey(const std::string& key) const;
    // Text as stored; an Integer or Double as its decimal text (integral doubles without ".0");
    // empty for every other kind or when absent.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Integer as stored; Double truncated toward zero (clamped to the 64-bit range); Bool as 1/0;
    // a String that holds a whole decimal number (optional sign, surrounding blanks allowed) as
    // that number, a String that holds a decimal fraction truncated; anything else, or absent, 0.
    std::int64_t integerForKey(const std::string& key) const;
    // Integer or Double as a double; Bool as 1/0; a String holding a decimal number as it; else 0.
    double doubleForKey(const std::string& key) const;
    // Bool as stored; a number is true when non-zero; a String is true when it is "YES", "true"
    // (any case) or a number that is non-zero; anything else, or absent, false.
    bool boolForKey(const std::string& key) const;
    // Data as stored; empty for every other kind (text is not converted).
    std::optional<PropertyList::Data> dataForKey(const std::string& key) const;
    std::optional<PropertyList::Array> arrayForKey(const std::string& key) const;
    std::optional<PropertyList::Dictionary> dictionaryForKey(const std::string& key) const;
    // Every stored key with its value.
    PropertyList::Dictionary dictionaryRepresentation() const;

    // Replaces the value under `key`. Returns true when the write is persisted, or the instance is
    // volatile by choice; false when it failed or no store could be opened. The value is kept in
    // memory either way (a failed write also prints a line).
    bool set(PropertyList value, const std::string& key);
    bool removeObjectForKey(const std::string& key);

    // Where the store lives; empty for a volatile instance.
    std::filesystem::path storePath() const;

private:
    void openStore(const std::filesystem::path& dataDir, const std::string& bundleIdentifier);

    std::unique_ptr<UserDefaultsStore> store_;  // null when volatile
    bool storeRequested_ = false;                // a store was asked for (so null means it failed)
    std::map<std::string, PropertyList> values_;
};

}  // namespace platform::foundation
