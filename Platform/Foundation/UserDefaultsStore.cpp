#include "Platform/Foundation/UserDefaultsStore.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "Platform/Foundation/SqliteStoreFile.h"

#include <sqlite3.h>

#include <optional>
#include <utility>
#include <vector>

namespace platform::foundation {

namespace {

constexpr int formatVersion = 1;

std::string describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db != nullptr && sqlite3_errcode(db) == code) {
        text = sqlite3_errmsg(db);
    }
    return text;
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// A value that cannot be read, and why.
struct LeftOut {
    std::string key;
    std::string reason;
};

// Reads every value of the store. One value that does not read never costs the others: it is left
// out (and its row left as it is, for a later write of its key to replace).
std::optional<SqliteStoreFile::ReadProblem> readValues(sqlite3* db, std::map<std::string, PropertyList>& values,
                                                       std::vector<LeftOut>& leftOut) {
    values.clear();
    leftOut.clear();
    Statement select;
    int code = sqlite3_prepare_v2(db, "SELECT key, value FROM defaults", -1, &select.handle, nullptr);
    if (code != SQLITE_OK) {
        // A store of ours always has this table; anything else is not a store we can read.
        if ((code & 0xFF) == SQLITE_ERROR) {
            return SqliteStoreFile::ReadProblem{SQLITE_CORRUPT, "read: " + describe(db, code)};
        }
        return SqliteStoreFile::ReadProblem{code, "read: " + describe(db, code)};
    }
    while ((code = sqlite3_step(select.handle)) == SQLITE_ROW) {
        if (sqlite3_column_type(select.handle, 0) != SQLITE_TEXT) {
            return SqliteStoreFile::ReadProblem{SQLITE_CORRUPT, "a row whose key is not text"};
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0)));
        if (sqlite3_column_type(select.handle, 1) != SQLITE_BLOB) {
            leftOut.push_back({std::move(key), "not a stored value"});
            continue;
        }
        const void* blob = sqlite3_column_blob(select.handle, 1);
        std::string bytes(static_cast<const char*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 1)));
        std::string error;
        std::optional<PropertyList> value = PropertyListBinary::decode(bytes, &error);
        if (!value) {
            leftOut.push_back({std::move(key), error});
            continue;
        }
        values.insert_or_assign(std::move(key), std::move(*value));
    }
    if (code != SQLITE_DONE) {
        return SqliteStoreFile::ReadProblem{code, "read: " + describe(db, code)};
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<UserDefaultsStore> UserDefaultsStore::open(const std::filesystem::path& file,
                                                           std::map<std::string, PropertyList>& values) {
    std::vector<LeftOut> leftOut;
    const SqliteStoreFile::Kind kind{
        "UserDefaults", formatVersion,
        "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID",
        [&values, &leftOut](sqlite3* db) { return readValues(db, values, leftOut); }};
    values.clear();
    SqliteStoreFile::Opened opened = SqliteStoreFile::open(file, kind);
    if (opened.outcome == SqliteStoreFile::Outcome::readOnly && !opened.read &&
        !SqliteStoreFile::readWithoutWriting(file, kind)) {
        opened.outcome = SqliteStoreFile::Outcome::failed;
    }
    if (opened.outcome == SqliteStoreFile::Outcome::failed) {
        values.clear();
        Console::print("UserDefaults: cannot open " + file.string() + " (" + opened.reason +
                       "); keeping settings in memory only");
        return nullptr;
    }
    for (const LeftOut& value : leftOut) {
        Console::print("UserDefaults: cannot read the value of \"" + value.key + "\" in " + file.string() + " (" +
                       value.reason + "); left it out");
    }
    if (opened.outcome == SqliteStoreFile::Outcome::readOnly) {
        // Nothing can be written there, but what can be read is still the user's.
        Console::print("UserDefaults: cannot write " + file.string() + " (" + opened.reason +
                       "); read its settings, keeping changes in memory only");
        return nullptr;
    }
    std::unique_ptr<UserDefaultsStore> store(new UserDefaultsStore(file, opened.db, opened.tag));
    if (!store->prepare()) {
        Console::print("UserDefaults: cannot prepare writes to " + file.string() + " (" + sqlite3_errmsg(opened.db) +
                       "); keeping settings in memory only");
        return nullptr;
    }
    return store;
}

UserDefaultsStore::UserDefaultsStore(std::filesystem::path path, sqlite3* db, std::uint32_t tag)
    : path_(std::move(path)), db_(db), tag_(tag) {}

UserDefaultsStore::~UserDefaultsStore() {
    for (sqlite3_stmt* statement : {begin_, upsert_, delete_, retag_, commit_, rollback_}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db_);
}

bool UserDefaultsStore::prepare() {
    // Every transaction rewrites the tag, so that page 1 (which holds it) is in every
    // transaction's part of the log: that is how a log is known to be this store's.
    const std::string retag = SqliteStoreFile::retagStatement(tag_);
    return sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO defaults(key, value) VALUES(?1, ?2)", -1, &upsert_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM defaults WHERE key = ?1", -1, &delete_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, retag.c_str(), -1, &retag_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr) == SQLITE_OK;
}

int UserDefaultsStore::step(sqlite3_stmt* statement) {
    int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code;
}

bool UserDefaultsStore::transact(sqlite3_stmt* change, std::string_view verb, const std::string& key) {
    int code = step(begin_);
    if (code == SQLITE_DONE) {
        code = step(change);
    }
    if (code == SQLITE_DONE) {
        code = step(retag_);
    }
    if (code == SQLITE_DONE) {
        code = step(commit_);
    }
    sqlite3_clear_bindings(change);
    if (code != SQLITE_DONE) {
        std::string why = describe(db_, code);
        if (!sqlite3_get_autocommit(db_)) {
            step(rollback_);
        }
        Console::print("UserDefaults: cannot " + std::string(verb) + " \"" + key + "\" in " + path_.string() + " (" + why + ")");
        return false;
    }
    return true;
}

bool UserDefaultsStore::write(const std::string& key, const PropertyList& value) {
    // A value the store could not read back would be left out at every later launch.
    if (!PropertyListBinary::withinDepthLimit(value)) {
        Console::print("UserDefaults: cannot write \"" + key + "\" in " + path_.string() + " (nesting deeper than " +
                       std::to_string(PropertyListBinary::maxDepth) + ")");
        return false;
    }
    // One buffer for every write, so a large value is not laid out in fresh memory each time; the
    // statement's bindings are cleared before the buffer is written again.
    PropertyListBinary::encode(value, encoded_);
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_blob64(upsert_, 2, encoded_.data(), encoded_.size(), SQLITE_STATIC);
    return transact(upsert_, "write", key);
}

bool UserDefaultsStore::remove(const std::string& key) {
    sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return transact(delete_, "remove", key);
}

}  // namespace platform::foundation
