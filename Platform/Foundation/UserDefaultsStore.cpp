#include "Platform/Foundation/UserDefaultsStore.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "Platform/Foundation/StoreLogCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

constexpr int formatVersion = 1;

enum class OpenOutcome { Opened, ReadOnly, Unreadable, Failed };

struct OpenResult {
    OpenOutcome outcome;
    std::string reason;
    sqlite3* db = nullptr;
    std::uint32_t tag = 0;
    bool loaded = false;  // ReadOnly: the values were read all the same
};

// Damage to the file's contents, as opposed to trouble reaching it (permissions, I/O, locks), which
// must never cost the user their data.
bool isDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool isReadOnly(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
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

// The one integer a pragma answers, or nothing.
std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* sql, int& code) {
    Statement pragma;
    if ((code = sqlite3_prepare_v2(db, sql, -1, &pragma.handle, nullptr)) != SQLITE_OK ||
        (code = sqlite3_step(pragma.handle)) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(pragma.handle, 0);
}

// Closing must never fold the log into the file: a store that is set aside keeps its log as it
// was, and only a connection that has read the store whole may fold it in (see openAndLoad).
void closeKeepingLog(sqlite3* db) {
    if (db != nullptr) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_close_v2(db);
}

OpenResult fail(sqlite3* db, int code, const std::string& step) {
    OpenResult result{isDamage(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed, step + ": " + describe(db, code)};
    if (result.outcome == OpenOutcome::Failed && isReadOnly(code)) {
        result.outcome = OpenOutcome::ReadOnly;
    }
    closeKeepingLog(db);
    return result;
}

OpenResult unreadable(sqlite3* db, std::string reason) {
    closeKeepingLog(db);
    return {OpenOutcome::Unreadable, std::move(reason)};
}

// A random tag that marks the store's own log (see StoreLogCheck); never 0, which means "none".
std::uint32_t newTag() {
    std::uint32_t tag = 0;
    while (tag == 0) {
        std::random_device device;
        tag = device();
    }
    return tag;
}

// Reads everything in the store and checks it before anything is written, so that a store that
// cannot be read is set aside exactly as it was found. Fills `values` only when it can be read.
OpenResult readStore(sqlite3* db, std::map<std::string, PropertyList>& values, bool& fresh) {
    int code = SQLITE_OK;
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
    std::optional<std::int64_t> version = pragmaValue(db, "PRAGMA user_version", code);
    if (!version) {
        return fail(db, code, "format version");
    }
    if (*version > formatVersion || *version < 0) {
        return unreadable(db, "unknown format version " + std::to_string(*version));
    }
    std::optional<std::int64_t> tables = pragmaValue(db, "SELECT count(*) FROM sqlite_schema", code);
    if (!tables) {
        return fail(db, code, "read");
    }
    fresh = *version == 0;
    if (fresh) {
        if (*tables != 0) {
            // Another program's database: adopting it would write our table into it.
            return unreadable(db, "a database of another kind");
        }
        return {OpenOutcome::Opened, {}, db};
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

OpenResult openAndLoad(const std::filesystem::path& file, std::map<std::string, PropertyList>& values) {
    values.clear();
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        return fail(db, code, "open");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);

    bool fresh = false;
    OpenResult read = readStore(db, values, fresh);
    if (read.outcome != OpenOutcome::Opened) {
        values.clear();
        return read;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        closeKeepingLog(db);
        return {OpenOutcome::ReadOnly, "the file is read-only", nullptr, 0, true};
    }

    std::uint32_t tag = 0;
    if (fresh) {
        // The tag goes into the file itself before the log takes over.
        tag = newTag();
        if ((code = exec(db, ("PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(tag))).c_str())) !=
            SQLITE_OK) {
            values.clear();
            return fail(db, code, "create");
        }
    }
    // WAL with synchronous=FULL: every commit fsyncs the log before it returns, so an acknowledged
    // write survives a killed process and a power cut; NORMAL would only cover the former. The
    // app writes a handful of small values, so one fsync per write costs nothing it would notice.
    if ((code = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        values.clear();
        return fail(db, code, "journal mode");
    }
    if ((code = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        values.clear();
        return fail(db, code, "synchronous");
    }
    if (fresh) {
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
    } else {
        std::optional<std::int64_t> stored = pragmaValue(db, "PRAGMA application_id", code);
        if (!stored) {
            values.clear();
            return fail(db, code, "read");
        }
        tag = static_cast<std::uint32_t>(*stored);
        if (tag == 0) {
            // A store made before tags: it gets one now.
            tag = newTag();
            if ((code = exec(db, ("PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(tag))).c_str())) !=
                SQLITE_OK) {
                values.clear();
                return fail(db, code, "tag");
            }
        }
    }
    // Read whole and found sound: a clean close may now fold the log into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {OpenOutcome::Opened, {}, db, tag};
}

// Reads a store that cannot be written (a read-only file or folder) without writing anything.
OpenResult readOnlyLoad(const std::filesystem::path& file, std::map<std::string, PropertyList>& values) {
    values.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return {OpenOutcome::Failed, "no store there"};
    }
    const std::filesystem::path log = file.string() + "-wal";
    // Without a log to apply the file is the whole store, and SQLite can read it with nothing
    // beside it; a log that cannot be applied here would make the values read incomplete.
    if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > 0) {
        return {OpenOutcome::Failed, "its log cannot be applied here"};
    }
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        return fail(db, code, "open");
    }
    sqlite3_extended_result_codes(db, 1);
    bool fresh = false;
    OpenResult read = readStore(db, values, fresh);
    if (read.outcome != OpenOutcome::Opened) {
        values.clear();
        return read;
    }
    closeKeepingLog(db);
    return {OpenOutcome::ReadOnly, {}, nullptr, 0, true};
}

// A free "<file>.unreadable-<seconds>[-n]" name: no file there, nor a log of one.
std::filesystem::path asideName(const std::filesystem::path& file) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string base = file.string() + ".unreadable-" + std::to_string(seconds.count());
    std::filesystem::path aside = base;
    std::error_code ec;
    auto taken = [&ec](const std::filesystem::path& name) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (std::filesystem::exists(std::filesystem::symlink_status(name.string() + suffix, ec))) {
                return true;
            }
        }
        return false;
    };
    for (int n = 2; taken(aside); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    return aside;
}

// Renames the given members of a store ("" the file, "-wal" its log, "-shm" the log's index) to
// the same free aside name, byte for byte. The log goes first: once the file has gone, a log
// left behind would be applied to the next store made there.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               std::initializer_list<const char*> members, std::string& error) {
    const std::filesystem::path aside = asideName(file);
    std::error_code ec;
    for (const char* suffix : members) {
        std::filesystem::path from = file.string() + suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(from, ec))) {
            std::filesystem::rename(from, aside.string() + suffix, ec);
            if (ec) {
                error = ec.message();
                return std::nullopt;
            }
        }
    }
    return aside;
}

// The bytes of the log's index as they were before SQLite opened the store: reading rewrites
// its read marks, and a store set aside keeps all three files as found.
std::optional<std::string> indexBytes(const std::filesystem::path& file) {
    const std::filesystem::path index = file.string() + "-shm";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(index, ec) || std::filesystem::file_size(index, ec) > (16u << 20)) {
        return std::nullopt;
    }
    std::ifstream in(index, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void restoreIndex(const std::filesystem::path& aside, const std::optional<std::string>& bytes) {
    std::error_code ec;
    const std::filesystem::path index = aside.string() + "-shm";
    if (bytes && std::filesystem::exists(index, ec)) {
        std::ofstream(index, std::ios::binary | std::ios::trunc) << *bytes;
    }
}

std::string oneLine(std::string text) {
    // SQLite's integrity report spans lines; the console takes one line per event.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string kindOfEntry(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory: return "a folder";
        case std::filesystem::file_type::fifo: return "a pipe";
        case std::filesystem::file_type::socket: return "a socket";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character: return "a device";
        default: return "not a file";
    }
}

}  // namespace

std::unique_ptr<UserDefaultsStore> UserDefaultsStore::open(const std::filesystem::path& file,
                                                           std::map<std::string, PropertyList>& values) {
    values.clear();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;

    // Something other than a file where the store belongs (a folder, a pipe that would block the
    // first read forever): it is moved aside whole and a new store is made in its place.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        const std::string what = kindOfEntry(status.type());
        std::optional<std::filesystem::path> aside = moveAside(file, {""}, error);
        if (!aside) {
            Console::print("UserDefaults: cannot open " + file.string() + " (" + what + " is in its place, and it cannot" +
                           " be moved aside: " + error + "); keeping settings in memory only");
            return nullptr;
        }
        Console::print("UserDefaults: " + file.string() + " was " + what + "; moved it to " + aside->string() +
                       " and starting empty");
    }

    // The log beside the file is looked at before SQLite sees it: SQLite would apply any log,
    // and delete one found beside an empty file.
    const StoreLogCheck log = StoreLogCheck::inspect(file);
    if (log.verdict == StoreLogCheck::Verdict::foreignLog) {
        std::optional<std::filesystem::path> aside = moveAside(file, {"-wal", "-shm"}, error);
        if (!aside) {
            Console::print("UserDefaults: cannot open " + file.string() + " (" + log.reason +
                           ", and it cannot be moved aside: " + error + "); keeping settings in memory only");
            return nullptr;
        }
        Console::print("UserDefaults: the log beside " + file.string() + " is not its own (" + log.reason +
                       "); moved it to " + aside->string() + "-wal");
    }

    // What lies there before SQLite opens it: a failed open must leave exactly this, no more.
    const bool hadLog = std::filesystem::exists(std::filesystem::symlink_status(file.string() + "-wal", ec));
    const bool hadIndex = std::filesystem::exists(std::filesystem::symlink_status(file.string() + "-shm", ec));
    const std::optional<std::string> index = indexBytes(file);
    OpenResult result = log.verdict == StoreLogCheck::Verdict::damagedStore
                            ? OpenResult{OpenOutcome::Unreadable, log.reason}
                            : openAndLoad(file, values);
    if (result.outcome == OpenOutcome::Unreadable) {
        values.clear();
        // Log files that only the failed open made hold nothing of the user's.
        if (!hadLog) {
            std::filesystem::remove(file.string() + "-wal", ec);
        }
        if (!hadIndex) {
            std::filesystem::remove(file.string() + "-shm", ec);
        }
        std::optional<std::filesystem::path> aside = moveAside(file, {"-wal", "-shm", ""}, error);
        if (!aside) {
            Console::print("UserDefaults: cannot read " + file.string() + " (" + oneLine(result.reason) +
                           ") and cannot move it aside (" + error + "); keeping settings in memory only");
            return nullptr;
        }
        restoreIndex(*aside, index);
        Console::print("UserDefaults: cannot read " + file.string() + " (" + oneLine(result.reason) + "); moved it to " +
                       aside->string() + " and starting empty");
        result = openAndLoad(file, values);
    }
    if (result.outcome == OpenOutcome::ReadOnly) {
        // Nothing can be written there, but what can be read is still the user's.
        if (!result.loaded && readOnlyLoad(file, values).outcome != OpenOutcome::ReadOnly) {
            values.clear();
            Console::print("UserDefaults: cannot open " + file.string() + " (" + oneLine(result.reason) +
                           "); keeping settings in memory only");
            return nullptr;
        }
        Console::print("UserDefaults: cannot write " + file.string() + " (" + oneLine(result.reason) +
                       "); read its settings, keeping changes in memory only");
        return nullptr;
    }
    if (result.outcome != OpenOutcome::Opened) {
        values.clear();
        Console::print("UserDefaults: cannot open " + file.string() + " (" + oneLine(result.reason) +
                       "); keeping settings in memory only");
        return nullptr;
    }
    std::unique_ptr<UserDefaultsStore> store(new UserDefaultsStore(file, result.db, result.tag));
    if (!store->prepare()) {
        Console::print("UserDefaults: cannot prepare writes to " + file.string() + " (" + sqlite3_errmsg(result.db) +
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
    const std::string retag = "PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(tag_));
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
