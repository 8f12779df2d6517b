#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::foundation {

// What the SQLite write-ahead log ("<file>-wal") beside a store file would do to it if SQLite
// opened the pair. SQLite applies any well-formed log to any database it finds it beside (and
// deletes a log it finds beside an empty file), so the store looks before SQLite does.
//
// A log is taken as the store's own when its page size is the store's and its last committed
// copy of page 1 carries the store's tag (the application id in the database header, set once
// when the store is made and written with every transaction). A store without a tag (made
// before tags) accepts any log of its page size.
struct StoreLogCheck {
    enum class Verdict {
        noLog,         // no log, an empty one, or one holding no committed transaction
        ownLog,        // the store's own log: SQLite may apply it
        foreignLog,    // another database's log, or one whose header is damaged; never to be applied
        damagedStore,  // committed transactions beside a main file that is missing or not a database
    };

    Verdict verdict = Verdict::noLog;
    std::string reason;  // for the console line; empty for noLog and ownLog

    static StoreLogCheck inspect(const std::filesystem::path& storeFile);
};

}  // namespace platform::foundation
