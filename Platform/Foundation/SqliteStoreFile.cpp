#include "Platform/Foundation/SqliteStoreFile.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/StoreLogCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

enum class Verdict { opened, readOnly, unreadable, failed };

struct Attempt {
    Verdict verdict;
    std::string reason;
    sqlite3* db = nullptr;
    std::uint32_t tag = 0;
    bool read = false;  // readOnly: the kind's read went through
};

bool isReadOnly(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

std::string describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db != nullptr && sqlite3_errcode(db) == code) {
        text = sqlite3_errmsg(db);
    }
    return text;
}

std::string oneLine(std::string text) {
    // SQLite's integrity report spans lines; the console takes one line per event.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// Runs one SQL text (no result rows wanted), returning the SQLite code.
int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// The one integer a query answers, or nothing.
std::optional<std::int64_t> integerOf(sqlite3* db, const char* sql, int& code) {
    Statement query;
    if ((code = sqlite3_prepare_v2(db, sql, -1, &query.handle, nullptr)) != SQLITE_OK ||
        (code = sqlite3_step(query.handle)) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(query.handle, 0);
}

// Closing must never fold the log into the file: a store that is set aside keeps its log as it
// was, and only a connection that has read the store whole may fold it in (see openFile).
void closeKeepingLog(sqlite3* db) {
    if (db != nullptr) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_close_v2(db);
}

Attempt fail(sqlite3* db, int code, const std::string& step) {
    Attempt result{SqliteStoreFile::isDamage(code) ? Verdict::unreadable : Verdict::failed,
                   oneLine(step + ": " + describe(db, code))};
    if (result.verdict == Verdict::failed && isReadOnly(code)) {
        result.verdict = Verdict::readOnly;
    }
    closeKeepingLog(db);
    return result;
}

Attempt unreadable(sqlite3* db, std::string reason) {
    closeKeepingLog(db);
    return {Verdict::unreadable, oneLine(std::move(reason))};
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
// cannot be read is set aside exactly as it was found. `fresh`: a new, empty file.
Attempt readStore(sqlite3* db, const SqliteStoreFile::Kind& kind, bool& fresh) {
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
    std::optional<std::int64_t> version = integerOf(db, "PRAGMA user_version", code);
    if (!version) {
        return fail(db, code, "format version");
    }
    if (*version > kind.formatVersion || *version < 0) {
        return unreadable(db, "unknown format version " + std::to_string(*version));
    }
    std::optional<std::int64_t> tables = integerOf(db, "SELECT count(*) FROM sqlite_schema", code);
    if (!tables) {
        return fail(db, code, "read");
    }
    fresh = *version == 0;
    if (fresh) {
        if (*tables != 0) {
            // Another program's database: adopting it would write our tables into it.
            return unreadable(db, "a database of another kind");
        }
        return {Verdict::opened, {}, db};
    }
    if (std::optional<SqliteStoreFile::ReadProblem> problem = kind.read(db)) {
        if (SqliteStoreFile::isDamage(problem->code)) {
            return unreadable(db, problem->reason);
        }
        Attempt result = fail(db, problem->code, "read");
        result.reason = oneLine(problem->reason);
        return result;
    }
    return {Verdict::opened, {}, db};
}

Attempt openFile(const std::filesystem::path& file, const SqliteStoreFile::Kind& kind) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (code != SQLITE_OK) {
        return fail(db, code, "open");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);

    bool fresh = false;
    Attempt read = readStore(db, kind, fresh);
    if (read.verdict != Verdict::opened) {
        return read;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        closeKeepingLog(db);
        return {Verdict::readOnly, "the file is read-only", nullptr, 0, true};
    }

    std::uint32_t tag = 0;
    const auto setTag = [&](const char* step) -> std::optional<Attempt> {
        tag = newTag();
        if ((code = exec(db, "PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(tag)))) != SQLITE_OK) {
            return fail(db, code, step);
        }
        return std::nullopt;
    };
    if (fresh) {
        // The tag goes into the file itself before the log takes over.
        if (auto failed = setTag("create")) {
            return *failed;
        }
    }
    // WAL with synchronous=FULL: every commit fsyncs the log before it returns, so an acknowledged
    // write survives a killed process and a power cut; NORMAL would only cover the former. The
    // stores write a handful of small values, so one fsync per write costs nothing noticeable.
    if ((code = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        return fail(db, code, "journal mode");
    }
    if ((code = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        return fail(db, code, "synchronous");
    }
    if (fresh) {
        code = exec(db, "BEGIN IMMEDIATE;" + kind.schema + ";PRAGMA user_version=" +
                            std::to_string(kind.formatVersion) + ";COMMIT;");
        if (code != SQLITE_OK) {
            exec(db, "ROLLBACK");
            return fail(db, code, "create tables");
        }
    } else {
        std::optional<std::int64_t> stored = integerOf(db, "PRAGMA application_id", code);
        if (!stored) {
            return fail(db, code, "read");
        }
        tag = static_cast<std::uint32_t>(*stored);
        // A store made before tags gets one now.
        if (tag == 0) {
            if (auto failed = setTag("tag")) {
                return *failed;
            }
        }
    }
    // Read whole and found sound: a clean close may now fold the log into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {Verdict::opened, {}, db, tag};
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

bool SqliteStoreFile::isDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string SqliteStoreFile::retagStatement(std::uint32_t tag) {
    return "PRAGMA application_id=" + std::to_string(static_cast<std::int32_t>(tag));
}

SqliteStoreFile::Opened SqliteStoreFile::open(const std::filesystem::path& file, const Kind& kind) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;

    // Something other than a file where the store belongs: it is moved aside whole and a new
    // store is made in its place.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        const std::string what = kindOfEntry(status.type());
        std::optional<std::filesystem::path> aside = moveAside(file, {""}, error);
        if (!aside) {
            return {Outcome::failed, nullptr, 0, false, what + " is in its place, and it cannot be moved aside: " + error};
        }
        Console::print(kind.name + ": " + file.string() + " was " + what + "; moved it to " + aside->string() +
                       " and starting empty");
    }

    // The log beside the file is looked at before SQLite sees it: SQLite would apply any log,
    // and delete one found beside an empty file.
    const StoreLogCheck log = StoreLogCheck::inspect(file);
    if (log.verdict == StoreLogCheck::Verdict::foreignLog) {
        std::optional<std::filesystem::path> aside = moveAside(file, {"-wal", "-shm"}, error);
        if (!aside) {
            return {Outcome::failed, nullptr, 0, false,
                    "the log beside it is not its own (" + log.reason + "), and it cannot be moved aside: " + error};
        }
        Console::print(kind.name + ": the log beside " + file.string() + " is not its own (" + log.reason +
                       "); moved it to " + aside->string() + "-wal");
    }

    // What lies there before SQLite opens it: a failed open must leave exactly this, no more.
    const bool hadLog = std::filesystem::exists(std::filesystem::symlink_status(file.string() + "-wal", ec));
    const bool hadIndex = std::filesystem::exists(std::filesystem::symlink_status(file.string() + "-shm", ec));
    const std::optional<std::string> index = indexBytes(file);
    Attempt result = log.verdict == StoreLogCheck::Verdict::damagedStore ? Attempt{Verdict::unreadable, log.reason}
                                                                           : openFile(file, kind);
    if (result.verdict == Verdict::unreadable) {
        // Log files that only the failed open made hold nothing of the user's.
        if (!hadLog) {
            std::filesystem::remove(file.string() + "-wal", ec);
        }
        if (!hadIndex) {
            std::filesystem::remove(file.string() + "-shm", ec);
        }
        std::optional<std::filesystem::path> aside = moveAside(file, {"-wal", "-shm", ""}, error);
        if (!aside) {
            return {Outcome::failed, nullptr, 0, false,
                    "cannot read it (" + result.reason + "), and it cannot be moved aside: " + error};
        }
        restoreIndex(*aside, index);
        Console::print(kind.name + ": cannot read " + file.string() + " (" + result.reason + "); moved it to " +
                       aside->string() + " and starting empty");
        result = openFile(file, kind);
    }
    switch (result.verdict) {
        case Verdict::opened: return {Outcome::opened, result.db, result.tag, true, {}};
        case Verdict::readOnly: return {Outcome::readOnly, nullptr, 0, result.read, result.reason};
        case Verdict::unreadable:
        case Verdict::failed: break;
    }
    return {Outcome::failed, nullptr, 0, false, result.reason};
}

bool SqliteStoreFile::readWithoutWriting(const std::filesystem::path& file, const Kind& kind) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    // Without a log to apply the file is the whole store, and SQLite can read it with nothing
    // beside it; a log that cannot be applied here would make what is read incomplete.
    const std::filesystem::path log = file.string() + "-wal";
    if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > 0) {
        return false;
    }
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    bool fresh = false;
    Attempt read = readStore(db, kind, fresh);
    if (read.verdict != Verdict::opened) {
        return false;
    }
    closeKeepingLog(db);
    return true;
}

}  // namespace platform::foundation
