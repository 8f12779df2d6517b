#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;

namespace platform::foundation {

// The rules every SQLite store of the app (the settings, the documents) opens its file by, so that
// all of them take damage alike:
//  - something other than a file in its place (a folder, a pipe that would block the first read
//    forever) is moved aside whole;
//  - the log ("-wal") is looked at before SQLite sees it (see StoreLogCheck): another database's
//    log is moved aside alone and never applied; a file damaged or emptied beside its own log
//    counts as unreadable;
//  - the whole store is read and checked before anything is written: integrity, format version,
//    the kind's own check of its tables and rows. Another program's database is never adopted
//    (no table made in it, no switch of its journal);
//  - a store that cannot be read is moved aside with its log and the log's index, byte for byte,
//    to "<file>.unreadable-<unix seconds>[-n]", with one console line, and a new store is made;
//  - trouble reaching the file (permissions, I/O, locks) never moves anything.
// A store opened here runs in WAL mode with synchronous=FULL and carries a random tag (the
// application id) that each of its write transactions must rewrite (retagStatement), which is how
// its log is known to be its own.
class SqliteStoreFile {
public:
    // Why the kind's read refused the store: `code` is the SQLite code of the failure, or
    // SQLITE_CORRUPT when the contents are not a store of the kind (only damage moves a file).
    struct ReadProblem {
        int code;
        std::string reason;
    };

    // What one kind of store tells the rules about itself.
    struct Kind {
        std::string name;    // starts its console lines ("UserDefaults")
        int formatVersion;   // its format's user_version (1 and up)
        std::string schema;  // SQL that makes its tables in a new file (in one transaction with the version)
        // Reads the whole store of formatVersion before anything is written (it may be called
        // again after a failed attempt, and must start over). Never called for a new file.
        std::function<std::optional<ReadProblem>(sqlite3*)> read;
    };

    enum class Outcome {
        opened,    // db is open for reading and writing
        readOnly,  // the store cannot be written; `read` tells whether the kind's read went through
        failed,    // nothing usable; `reason` says why (for the caller's line)
    };

    struct Opened {
        Outcome outcome = Outcome::failed;
        sqlite3* db = nullptr;  // opened: the caller's to close
        std::uint32_t tag = 0;  // opened: the store's tag
        bool read = false;      // readOnly: the kind's read went through all the same
        std::string reason;     // readOnly and failed: why, in one line
    };

    // Opens or makes the store at `file` (making its folder), moving aside what cannot be a store
    // of `kind`. `file` must name a file on disk.
    static Opened open(const std::filesystem::path& file, const Kind& kind);
    // Reads a store that cannot be written (a read-only file or folder) without writing anything,
    // not even a log index; false when that is not possible.
    static bool readWithoutWriting(const std::filesystem::path& file, const Kind& kind);
    // The statement a write transaction of the store runs to rewrite its tag.
    static std::string retagStatement(std::uint32_t tag);
    // SQLite's code taken as damage to a file's contents rather than trouble reaching it.
    static bool isDamage(int code);
};

}  // namespace platform::foundation
