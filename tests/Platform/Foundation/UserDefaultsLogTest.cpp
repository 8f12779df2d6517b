// The store's log ("-wal") and its index ("-shm"): applied when they are the store's own, never
// when they are another database's, and kept byte for byte with the file when the store is set
// aside.
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::foundation::ConsoleCapture;
using platform::foundation::PropertyList;
using platform::foundation::PropertyListBinary;
using platform::foundation::UserDefaults;
using pravix::test::TempDir;

const std::string bundleId = "com.example.logs";

// Returns nullopt for an absent file, so a missing store or index is told apart from an empty one.
std::optional<std::string> fileBytes(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Truncates first, so the file ends up holding exactly these bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `work` in a child process, which ends it with _exit so that nothing is closed, as when an
// app is killed: what it committed stays in the log, not yet folded into the file.
void inAProcessThatVanishes(const std::function<void()>& work) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A nonzero status means the work failed; writeThenVanish exits with 3 on a refused set. The
    // assertion stops the caller here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A connection of the test's own that leaves its log unfolded when it closes.
sqlite3* openKeepingLog(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Without this, closing the last connection would checkpoint the log into the file and remove
    // it, and the tests that need a log left behind would find none.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    // The SQL text is appended to the failure message, so the failing statement can be identified.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
}

class UserDefaultsLogTest : public ::testing::Test {
public:
    std::filesystem::path storeFile(const std::string& bundle = bundleId) const {
        // The log and index are this same path with -wal and -shm appended to the whole name.
        return dir.path() / "Preferences" / (bundle + ".sqlite");
    }
    static std::filesystem::path member(const std::filesystem::path& file, const char* suffix) {
        // Appends to the full name rather than replacing an extension, as the -wal and -shm names
        // require.
        return file.string() + suffix;
    }

    // A store of several pages, closed cleanly (no log left).
    void makeStore() {
        // 24 values of 900 bytes make the file span several pages, so cutting after the first page
        // still loses data.
        UserDefaults defaults(dir.path(), bundleId);
        for (int i = 0; i < 24; ++i) {
            ASSERT_TRUE(defaults.set(PropertyList(std::string(900, static_cast<char>('a' + i))), "k" + std::to_string(i)));
        }
    }

    // The store's values as makeStore left them.
    static PropertyList::Dictionary madeValues() {
        PropertyList::Dictionary values;
        for (int i = 0; i < 24; ++i) {
            // Must match makeStore value for value, because ForeignLogTest compares a reopened
            // store against it.
            values.emplace("k" + std::to_string(i), PropertyList(std::string(900, static_cast<char>('a' + i))));
        }
        return values;
    }

    // One more acknowledged write, by a process that dies with it still in the log.
    void writeThenVanish(const std::string& bundle, const std::string& key) {
        // The lambda calls _exit itself, with 3 on a refused write, so inAProcessThatVanishes sees
        // a failure rather than exit 0.
        inAProcessThatVanishes([&] {
            UserDefaults defaults(dir.path(), bundle);
            ::_exit(defaults.set(PropertyList("late"), key) ? 0 : 3);
        });
        // A non-empty log shows the write was not folded into the file before the process died.
        ASSERT_GT(std::filesystem::file_size(member(storeFile(bundle), "-wal")), 0u);
    }

    std::vector<std::filesystem::path> aside(const char* suffix) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Preferences")) {
            const std::string name = entry.path().filename().string();
            // Only set-aside entries carry .unreadable- in their name, so the store and its live
            // log and index are skipped.
            if (name.find(".unreadable-") == std::string::npos) {
                continue;
            }
            const bool log = name.ends_with("-wal");
            const bool index = name.ends_with("-shm");
            // An empty suffix selects the set-aside store file itself, meaning a name ending in
            // neither -wal nor -shm.
            if ((std::string(suffix) == "-wal" && log) || (std::string(suffix) == "-shm" && index) ||
                (std::string(suffix).empty() && !log && !index)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    TempDir dir;
};

TEST_F(UserDefaultsLogTest, AWriteThatOnlyReachedTheLogIsThereAfterAKill) {
    makeStore();
    writeThenVanish(bundleId, "late");
    ConsoleCapture console;
    UserDefaults reopened(dir.path(), bundleId);
    EXPECT_EQ(reopened.stringForKey("late"), "late");
    EXPECT_EQ(reopened.stringForKey("k3"), std::string(900, 'd'));
    // A log that is the store's own is applied without any console line.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

TEST_F(UserDefaultsLogTest, AStoreMadeBeforeTagsKeepsTheLogItLeft) {
    // Written as an earlier build wrote it: no tag in the file, plain transactions in the log.
    std::filesystem::create_directories(storeFile().parent_path());
    sqlite3* db = openKeepingLog(storeFile());
    // Only the table, the WAL mode and user_version 1 are written by hand. The store must accept
    // this file and apply the log it left.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;"
             "PRAGMA user_version=1");
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO defaults VALUES('old', ?1)", -1, &insert, nullptr), SQLITE_OK);
    const std::string value = PropertyListBinary::encode(PropertyList("kept"));
    sqlite3_bind_blob(insert, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    // The log is still unfolded because openKeepingLog turned off the checkpoint on close.
    ASSERT_GT(std::filesystem::file_size(member(storeFile(), "-wal")), 0u);

    ConsoleCapture console;
    {
        UserDefaults reopened(dir.path(), bundleId);
        EXPECT_EQ(reopened.stringForKey("old"), "kept");
        EXPECT_TRUE(reopened.set(PropertyList("new"), "after"));
    }
    EXPECT_TRUE(console.lines().empty());
    // A second open checks that the old value survived the first open's write and close.
    EXPECT_EQ(UserDefaults(dir.path(), bundleId).stringForKey("old"), "kept");
}

// Damage to the file while its own log holds acknowledged writes.
struct FileDamage {
    // The name is printed by PrintTo and becomes the instantiated test's name.
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const FileDamage& damage, std::ostream* out) { *out << damage.name; }

class DamagedBesideItsLogTest : public UserDefaultsLogTest, public ::testing::WithParamInterface<FileDamage> {};

TEST_P(DamagedBesideItsLogTest, IsSetAsideWithItsLogByteForByteAndNeverOpensEmptySilently) {
    makeStore();
    writeThenVanish(bundleId, "late");
    // The damage comes after the late write reached the log, so the log holds a write that the
    // damaged file cannot take.
    GetParam().apply(storeFile());
    // These snapshots are taken after the damage, and the set-aside copies must equal them, not
    // the undamaged bytes.
    const auto file = fileBytes(storeFile());
    const auto log = fileBytes(member(storeFile(), "-wal"));
    const auto index = fileBytes(member(storeFile(), "-shm"));

    ConsoleCapture console;
    {
        UserDefaults defaults(dir.path(), bundleId);
        // The damaged file and its log are not applied to a new file; the store opens with no
        // values at all.
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        EXPECT_TRUE(defaults.set(PropertyList("fresh"), "after"));
    }
    // The one console line must begin with the store path and say it starts empty.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("UserDefaults: cannot read " + storeFile().string() + " (", 0), 0u)
        << console.lines()[0];
    EXPECT_NE(console.lines()[0].find(" and starting empty"), std::string::npos) << console.lines()[0];

    ASSERT_EQ(aside("-wal").size(), 1u);
    EXPECT_EQ(fileBytes(aside("-wal").front()), log);
    // The index may be absent, and in the Missing case the file is too. Only what existed must
    // have been set aside.
    if (index) {
        ASSERT_EQ(aside("-shm").size(), 1u);
        EXPECT_EQ(fileBytes(aside("-shm").front()), index);
    }
    if (file) {
        ASSERT_EQ(aside("").size(), 1u);
        EXPECT_EQ(fileBytes(aside("").front()), file);
    }
    // A fresh open finds only the new value, so the set-aside files are never read back in.
    EXPECT_EQ(UserDefaults(dir.path(), bundleId).dictionaryRepresentation(),
              (PropertyList::Dictionary{{"after", PropertyList("fresh")}}));
}

// The cuts at 0, 60 and 4096 bytes leave an empty file, a partial header, and only the first page.
// The overwrite keeps the size but replaces every byte. Missing leaves the log with no file at
// all.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedBesideItsLogTest,
    ::testing::Values(
        FileDamage{"Emptied", [](const auto& file) { std::filesystem::resize_file(file, 0); }},
        FileDamage{"CutInsideItsHeader", [](const auto& file) { std::filesystem::resize_file(file, 60); }},
        FileDamage{"CutAfterItsFirstPage", [](const auto& file) { std::filesystem::resize_file(file, 4096); }},
        FileDamage{"OverwrittenWithOtherBytes",
                   [](const auto& file) {
                       writeBytes(file, std::string(std::filesystem::file_size(file), '\x5A'));
                   }},
        FileDamage{"Missing", [](const auto& file) { std::filesystem::remove(file); }}),
    [](const ::testing::TestParamInfo<FileDamage>& param) { return std::string(param.param.name); });

// Logs that are not the store's own, put beside it.
struct ForeignLog {
    const char* name;
    // Makes the log (and its index) at `log` and `index`, using the test's folder for scratch.
    std::function<void(UserDefaultsLogTest&, const std::filesystem::path& log, const std::filesystem::path& index)>
        make;
    // This text must appear inside the parentheses of the console line.
    const char* reason;
};

void PrintTo(const ForeignLog& log, std::ostream* out) { *out << log.name; }

class ForeignLogTest : public UserDefaultsLogTest, public ::testing::WithParamInterface<ForeignLog> {
public:
    // A database of another kind, written with its log left unfolded.
    void otherDatabase(const std::filesystem::path& file, int pageSize) {
        // page_size is set before WAL mode and the first table, since the size cannot change once
        // the file has content in WAL mode.
        sqlite3* db = openKeepingLog(file);
        exec(db, "PRAGMA page_size=" + std::to_string(pageSize));
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('" + std::string(3000, 'n') + "')");
        sqlite3_close(db);
    }
    void anotherStore(const std::filesystem::path& log, const std::filesystem::path& index) {
        {
            // The other store is first written and closed cleanly, then given an unfolded write.
            // Its log and index are then copied to where this store's own would be.
            UserDefaults other(dir.path(), "com.example.other");
            other.set(PropertyList(std::string(900, 'z')), "k0");
        }
        writeThenVanish("com.example.other", "k1");
        std::filesystem::copy_file(member(storeFile("com.example.other"), "-wal"), log);
        std::filesystem::copy_file(member(storeFile("com.example.other"), "-shm"), index);
    }
};

TEST_P(ForeignLogTest, IsNeverAppliedAndIsSetAsideAloneByteForByte) {
    makeStore();
    // The foreign log, and an index where the case makes one, are put where this store's own would
    // be.
    GetParam().make(*this, member(storeFile(), "-wal"), member(storeFile(), "-shm"));
    const auto log = fileBytes(member(storeFile(), "-wal"));
    ASSERT_TRUE(log);

    ConsoleCapture console;
    {
        UserDefaults defaults(dir.path(), bundleId);
        // The foreign log is not applied: the values are exactly those makeStore left.
        EXPECT_EQ(defaults.dictionaryRepresentation(), madeValues());
        EXPECT_TRUE(defaults.set(PropertyList("fresh"), "after"));
    }
    ASSERT_EQ(console.lines().size(), 1u);
    ASSERT_EQ(aside("-wal").size(), 1u);
    EXPECT_EQ(console.lines()[0], "UserDefaults: the log beside " + storeFile().string() + " is not its own (" +
                                      GetParam().reason + "); moved it to " + aside("-wal").front().string());
    EXPECT_EQ(fileBytes(aside("-wal").front()), log);
    // Only the log is set aside. The store file stays in place with its values.
    EXPECT_TRUE(aside("").empty());

    auto reopened = UserDefaults(dir.path(), bundleId).dictionaryRepresentation();
    auto expected = madeValues();
    expected.emplace("after", PropertyList("fresh"));
    EXPECT_EQ(reopened, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ForeignLogTest,
    ::testing::Values(
        ForeignLog{"AnotherStoresLog",
                   [](UserDefaultsLogTest& test, const auto& log, const auto& index) {
                       // The cast holds because every parameter of this suite runs in a
                       // ForeignLogTest fixture.
                       static_cast<ForeignLogTest&>(test).anotherStore(log, index);
                   },
                   "the log belongs to another database"},
        ForeignLog{"AnotherKindOfDatabase",
                   [](UserDefaultsLogTest& test, const auto& log, const auto& index) {
                       const auto other = log.parent_path() / "notes.db";
                       static_cast<ForeignLogTest&>(test).otherDatabase(other, 4096);
                       std::filesystem::copy_file(other.string() + "-wal", log);
                       std::filesystem::copy_file(other.string() + "-shm", index);
                   },
                   "the log belongs to another database"},
        ForeignLog{"AnotherPageSize",
                   [](UserDefaultsLogTest& test, const auto& log, const auto&) {
                       // Only the log is copied, so in this case the store gets no index beside
                       // it.
                       const auto other = log.parent_path() / "small.db";
                       static_cast<ForeignLogTest&>(test).otherDatabase(other, 1024);
                       std::filesystem::copy_file(other.string() + "-wal", log);
                   },
                   "the log's page size is not the file's"},
        ForeignLog{"ItsOwnLogWithADamagedHeader",
                   [](UserDefaultsLogTest& test, const auto& log, const auto&) {
                       // Here the log is the store's own, with one header byte altered afterwards.
                       test.writeThenVanish(bundleId, "late");
                       std::string bytes = *fileBytes(log);
                       bytes[9] ^= 0x40;  // the page size
                       writeBytes(log, bytes);
                   },
                   "the log's header is damaged"}),
    [](const ::testing::TestParamInfo<ForeignLog>& param) { return std::string(param.param.name); });

TEST_F(UserDefaultsLogTest, AStoreThatCannotBeReadIsSetAsideWithItsLogFilesUntouched) {
    makeStore();
    // The store's table replaced by another, committed to the log by a process that then dies.
    inAProcessThatVanishes([&] {
        sqlite3* db = openKeepingLog(storeFile());
        sqlite3_stmt* tag = nullptr;
        // Reads the file's application_id and writes the same value back inside the transaction,
        // so only the table differs from a good store.
        sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &tag, nullptr);
        sqlite3_step(tag);
        const std::string retag = "PRAGMA application_id=" + std::to_string(sqlite3_column_int(tag, 0));
        sqlite3_finalize(tag);
        // The whole change is one committed transaction left in the log, while the file still
        // holds the defaults table.
        exec(db, "BEGIN; DROP TABLE defaults; CREATE TABLE other(x); " + retag + "; COMMIT");
        ::_exit(0);
    });
    const auto file = fileBytes(storeFile());
    const auto log = fileBytes(member(storeFile(), "-wal"));
    const auto index = fileBytes(member(storeFile(), "-shm"));
    ASSERT_TRUE(log && index);

    ConsoleCapture console;
    UserDefaults defaults(dir.path(), bundleId);
    // The log is the store's own and is applied, and the database it yields lacks the defaults
    // table. The store therefore cannot be read and starts empty.
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("no such table: defaults"), std::string::npos) << console.lines()[0];
    ASSERT_EQ(aside("").size(), 1u);
    EXPECT_EQ(fileBytes(aside("").front()), file);
    // The log and index travel with the file, under its new name plus -wal and -shm, byte for
    // byte.
    EXPECT_EQ(fileBytes(aside("").front().string() + "-wal"), log);
    EXPECT_EQ(fileBytes(aside("").front().string() + "-shm"), index);
}

}  // namespace
