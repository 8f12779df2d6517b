#include "Platform/Foundation/UserDefaultsStore.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PropertyListBinary.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace platform::foundation {

namespace {

constexpr int formatVersion = 1;

enum class OpenOutcome { Opened, Unreadable, Failed };

struct OpenResult {
    OpenOutcome outcome;
    std::string reason;
    sqlite3* db = nullptr;
};

// Damage to the file's contents, as opposed to trouble reaching it (permissions, I/O, locks), which
// must never cost the user their data.
bool isDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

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

// Runs one SQL text (no result rows wanted), returning the SQLite code.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

OpenResult fail(sqlite3* db, int code, const std::string& step) {
    OpenResult result{isDamage(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed,
                      step + ": " + describe(db, code)};
    sqlite3_close_v2(db);
    return result;
}

OpenResult unreadable(sqlite3* db, std::string reason) {
    sqlite3_close_v2(db);
    return {OpenOutcome::Unreadable, std::move(reason)};
}

OpenResult openAndLoad(const std::filesystem::path& file, std::map<std::string, PropertyList>& values) {
    values.clear();
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        return fail(db, code, "open");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // WAL with synchronous=FULL: every commit fsyncs the log before it returns, so an acknowledged
    // write survives a killed process and a power cut; NORMAL would only cover the former. The
    // app writes a handful of small values, so one fsync per write costs nothing it would notice.
    if ((code = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        return fail(db, code, "journal mode");
    }
    if ((code = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        return fail(db, code, "synchronous");
    }

    {
        Statement check;
        if ((code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr)) != SQLITE_OK) {
            return fail(db, code, "integrity check");
        }
        code = sqlite3_step(check.handle);
        if (code != SQLITE_ROW) {
            return fail(db, code, "integrity check");
        }
        const unsigned char* verdict = sqlite3_column_text(check.handle, 0);
        std::string answer = verdict != nullptr ? reinterpret_cast<const char*>(verdict) : "";
        if (answer != "ok") {
            return unreadable(db, "integrity check: " + answer);
        }
    }

    int version = 0;
    {
        Statement pragma;
        if ((code = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &pragma.handle, nullptr)) != SQLITE_OK ||
            (code = sqlite3_step(pragma.handle)) != SQLITE_ROW) {
            return fail(db, code, "format version");
        }
        version = sqlite3_column_int(pragma.handle, 0);
    }
    if (version > formatVersion || version < 0) {
        return unreadable(db, "unknown format version " + std::to_string(version));
    }
    if (version == 0) {
        code = exec(db,
                    "BEGIN IMMEDIATE;"
                    "CREATE TABLE IF NOT EXISTS defaults(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"
                    " WITHOUT ROWID;"
                    "PRAGMA user_version=1;"
                    "COMMIT;");
        if (code != SQLITE_OK) {
            exec(db, "ROLLBACK");
            return fail(db, code, "create table");
        }
    }

    Statement select;
    code = sqlite3_prepare_v2(db, "SELECT key, value FROM defaults", -1, &select.handle, nullptr);
    if (code != SQLITE_OK) {
        // A database of ours always has this table; anything else is not a store we can read.
        if ((code & 0xFF) == SQLITE_ERROR) {
            std::string reason = "read: " + describe(db, code);
            return unreadable(db, reason);
        }
        return fail(db, code, "read");
    }
    while ((code = sqlite3_step(select.handle)) == SQLITE_ROW) {
        if (sqlite3_column_type(select.handle, 0) != SQLITE_TEXT || sqlite3_column_type(select.handle, 1) != SQLITE_BLOB) {
            return unreadable(db, "a row that is not text -> blob");
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0)));
        const void* blob = sqlite3_column_blob(select.handle, 1);
        std::string bytes(static_cast<const char*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 1)));
        std::string error;
        std::optional<PropertyList> value = PropertyListBinary::decode(bytes, &error);
        if (!value) {
            return unreadable(db, "value of \"" + key + "\": " + error);
        }
        values.insert_or_assign(std::move(key), std::move(*value));
    }
    if (code != SQLITE_DONE) {
        return fail(db, code, "read");
    }
    return {OpenOutcome::Opened, {}, db};
}

// Renames the store and its log files to a free "<file>.unreadable-<seconds>[-n]" name.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string base = file.string() + ".unreadable-" + std::to_string(seconds.count());
    std::filesystem::path aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec) || std::filesystem::exists(aside.string() + "-wal", ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    // The log first: once the main file has gone, a log left behind would be applied to nothing.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path from = file.string() + suffix;
        if (std::filesystem::exists(from, ec)) {
            std::filesystem::rename(from, aside.string() + suffix, ec);
            if (ec) {
                error = ec.message();
                return std::nullopt;
            }
        }
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    return aside;
}

}  // namespace

std::unique_ptr<UserDefaultsStore> UserDefaultsStore::open(const std::filesystem::path& file,
                                                           std::map<std::string, PropertyList>& values) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    OpenResult result = openAndLoad(file, values);
    // SQLite's integrity report spans lines; the console takes one line per event.
    std::replace(result.reason.begin(), result.reason.end(), '\n', ' ');
    if (result.outcome == OpenOutcome::Unreadable) {
        values.clear();
        std::string error;
        std::optional<std::filesystem::path> aside = moveAside(file, error);
        if (!aside) {
            Console::print("UserDefaults: cannot read " + file.string() + " (" + result.reason +
                           ") and cannot move it aside (" + error + "); keeping settings in memory only");
            return nullptr;
        }
        Console::print("UserDefaults: cannot read " + file.string() + " (" + result.reason + "); moved it to " +
                       aside->string() + " and starting empty");
        result = openAndLoad(file, values);
    }
    if (result.outcome != OpenOutcome::Opened) {
        values.clear();
        std::replace(result.reason.begin(), result.reason.end(), '\n', ' ');
        Console::print("UserDefaults: cannot open " + file.string() + " (" + result.reason +
                       "); keeping settings in memory only");
        return nullptr;
    }
    std::unique_ptr<UserDefaultsStore> store(new UserDefaultsStore(file, result.db));
    if (sqlite3_prepare_v2(result.db, "INSERT OR REPLACE INTO defaults(key, value) VALUES(?1, ?2)", -1, &store->upsert_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(result.db, "DELETE FROM defaults WHERE key = ?1", -1, &store->delete_, nullptr) != SQLITE_OK) {
        Console::print("UserDefaults: cannot prepare writes to " + file.string() + " (" + sqlite3_errmsg(result.db) +
                       "); keeping settings in memory only");
        return nullptr;
    }
    return store;
}

UserDefaultsStore::UserDefaultsStore(std::filesystem::path path, sqlite3* db) : path_(std::move(path)), db_(db) {}

UserDefaultsStore::~UserDefaultsStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_close_v2(db_);
}

bool UserDefaultsStore::run(sqlite3_stmt* statement, const char* what) {
    int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_DONE) {
        Console::print(std::string("UserDefaults: cannot ") + what + " in " + path_.string() + " (" +
                       describe(db_, code) + ")");
        return false;
    }
    return true;
}

bool UserDefaultsStore::write(const std::string& key, const PropertyList& value) {
    std::string bytes = PropertyListBinary::encode(value);
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_blob64(upsert_, 2, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return run(upsert_, ("write \"" + key + "\"").c_str());
}

bool UserDefaultsStore::remove(const std::string& key) {
    sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return run(delete_, ("remove \"" + key + "\"").c_str());
}

}  // namespace platform::foundation
