// The app started on a damaged document store (Firestore/documents.sqlite), one kind of damage per
// case, then a Google sign-in that writes the user's profile: the store says one line about the
// damage, keeps the bad files aside byte for byte (another program's database included, which it
// never adopts), and the profile is written to a fresh store that opens without a word after.
// Built only where the desktop app is (PRAVIX_APP names it).
#if defined(PRAVIX_APP)

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/GoogleSignIn/GIDGoogleUser.h"
#include "Pravix/Features/SignUpHandler.h"
#include "tests/stores/StoreDamageKit.h"
#include "tests/support/TempDir.h"

namespace pravix::stores {
namespace {

namespace fs = std::filesystem;
namespace firebase = platform::firebase;
using platform::foundation::ConsoleCapture;
using platform::foundation::PropertyList;

// The bundle identifier the app runs under; it configures the settings and main bundle in signIn,
// is handed to runApp, and builds the collection path of the profiles.
const std::string bundle = "com.dovrel.tessaly";
// Both the twelve sound profiles and the signed-in profile go in this collection, so the reopened
// store can be asked for either.
const std::string users = "apps/" + bundle + "/users";
// signIn stops waiting when this line or one starting "Error writing document" appears; the test
// then requires this one.
constexpr const char* written = "Document successfully written!";

// One damage case: the name becomes the gtest parameter name, and line chooses which branch of the
// test's switch checks the outcome.
struct DocumentDamage {
    const char* name;
    // Damages the document store of a data folder that holds a sound one (see makeSoundStore).
    std::function<void(const fs::path& store)> damage;
    // setAside expects the whole store moved aside, logSetAside only its -wal log with the store
    // kept, none no line and nothing aside.
    enum class Line { setAside, logSetAside, none };
    Line line;
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const DocumentDamage& c, std::ostream* out) { *out << c.name; }

// A store as a user's looks: profiles of a few users, enough to span several pages; closed cleanly.
void makeSoundStore(const fs::path& store) {
    // The store closes when documents leaves scope at the end of this function.
    firebase::SqliteDocumentStore documents(store);
    // Each profile carries a 900-character note of one letter, 'a' for user0 up to 'l' for user11,
    // so twelve of them make a file well past 4096 bytes and the noise of DamagedPages lands on
    // stored rows.
    for (int i = 0; i < 12; ++i) {
        const std::string id = "user" + std::to_string(i) + "@example.org";
        // set returns an error value that is empty on success; an ASSERT here returns only from
        // this function, which the test's HasFatalFailure check catches.
        ASSERT_FALSE(documents.set({users, id}, R"({"userEmail":")" + id + R"(","note":")" +
                                                    std::string(900, static_cast<char>('a' + i)) + "\"}"));
    }
}

// One more write by a process that dies with it in the log.
void writeThenVanish(const fs::path& store, const std::string& collection = users) {
    // The child writes and leaves through _exit, skipping the store's destructor, so the write
    // stays in the -wal log; exit code 3 means set reported an error.
    const pid_t child = ::fork();
    if (child == 0) {
        firebase::SqliteDocumentStore documents(store);
        ::_exit(documents.set({collection, "late@example.org"}, R"({"userEmail":"late@example.org"})") ? 3 : 0);
    }
    // The parent waits for the child so the log is complete before the damage goes on; the status
    // itself is not examined.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Builds {"n":[[…]]} with depth bracket pairs; depth 2 gives {"n":[[]]}, and depth 30000 gives
// 60006 characters.
std::string deeplyNested(int depth) {
    return R"({"n":)" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}

// Each damage runs on the store path after makeSoundStore has filled it, and before the app
// starts.
const DocumentDamage damages[] = {
    {"Sound", [](const fs::path&) {}, DocumentDamage::Line::none},
    // The file itself.
    {"CutInsideTheHeader", [](const fs::path& s) { fs::resize_file(s, 50); }, DocumentDamage::Line::setAside},
    {"CutToHalf", [](const fs::path& s) { fs::resize_file(s, fs::file_size(s) / 2); }, DocumentDamage::Line::setAside},
    {"RandomBytes", [](const fs::path& s) { writeBytes(s, randomBytes(fs::file_size(s), 1)); },
     DocumentDamage::Line::setAside},
    {"DamagedPages",
     [](const fs::path& s) {
         // Keeps the first 4096 bytes and overwrites everything after with noise of the same
         // length, so the file's size does not change.
         std::string bytes = *fileBytes(s);
         const std::string noise = randomBytes(bytes.size() - 4096, 2);
         bytes.replace(4096, noise.size(), noise);
         writeBytes(s, bytes);
     },
     DocumentDamage::Line::setAside},
    {"TextInPlaceOfTheStore", [](const fs::path& s) { writeBytes(s, "my profiles\n"); }, DocumentDamage::Line::setAside},
    // Databases that are not ours.
    {"AnotherProgramsDatabase",
     [](const fs::path& s) {
         // Removing the file first lets the SQL build a new database holding only the notes table.
         fs::remove(s);
         sql(s, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('not documents');");
     },
     DocumentDamage::Line::setAside},
    {"AnotherProgramsTableNamedDocuments",
     [](const fs::path& s) {
         fs::remove(s);
         // A table with the store's table name but other columns, so the name alone must not make
         // the file ours.
         sql(s, "CREATE TABLE documents(title TEXT, body TEXT); INSERT INTO documents VALUES('a', 'b');");
     },
     DocumentDamage::Line::setAside},
    {"AForeignTableNamedDocumentsUnderOurVersion",
     [](const fs::path& s) { sql(s, "DROP TABLE documents; CREATE TABLE documents(x); INSERT INTO documents VALUES(1);"); },
     DocumentDamage::Line::setAside},
    {"NewerFormat", [](const fs::path& s) { sql(s, "PRAGMA user_version=9"); }, DocumentDamage::Line::setAside},
    // Stored rows that are no document.
    {"ARowThatIsNotJson",
     [](const fs::path& s) { sql(s, "UPDATE documents SET fields = 'not json' WHERE id = 'user3@example.org'"); },
     DocumentDamage::Line::setAside},
    {"ARowThatIsNotAnObject",
     [](const fs::path& s) { sql(s, "UPDATE documents SET fields = '[1,2]' WHERE id = 'user3@example.org'"); },
     DocumentDamage::Line::setAside},
    {"ARowNested30000Deep",
     [](const fs::path& s) {
         // The 30000-deep row, like the other row cases, sets the whole store aside, which is why
         // the test skips reading user3 for setAside cases.
         sql(s, "UPDATE documents SET fields = '" + deeplyNested(30000) + "' WHERE id = 'user3@example.org'");
     },
     DocumentDamage::Line::setAside},
    {"ARowWithANumberTooLargeToKeepExactly",
     [](const fs::path& s) {
         // 18446744073709551615 is 2^64−1, above the largest signed 64-bit integer and beyond a
         // double's exact range.
         sql(s, R"(UPDATE documents SET fields = '{"n":18446744073709551615}' WHERE id = 'user3@example.org')");
     },
     DocumentDamage::Line::setAside},
    // The file beside its own log, which holds an acknowledged write.
    {"EmptiedBesideItsLog",
     [](const fs::path& s) {
         // The log with its acknowledged write is made first; then the main file is emptied, so
         // the -wal and -shm must be kept aside along with it.
         writeThenVanish(s);
         fs::resize_file(s, 0);
     },
     DocumentDamage::Line::setAside},
    {"RandomBytesBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s);
         writeBytes(s, randomBytes(fs::file_size(s), 3));
     },
     DocumentDamage::Line::setAside},
    {"MissingBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s);
         fs::remove(s);
     },
     DocumentDamage::Line::setAside},
    // A log that is not the store's.
    {"AnotherDocumentStoresLog",
     [](const fs::path& s) {
         // A second sound store in a sibling folder, whose log is copied beside ours so that our
         // file stays sound while its log belongs to another store.
         const fs::path other = s.parent_path().parent_path() / "other" / "documents.sqlite";
         makeSoundStore(other);
         // The vanished write goes to another collection, so the foreign log carries a write our
         // store never had.
         writeThenVanish(other, "apps/other/users");
         fs::copy_file(other.string() + "-wal", s.string() + "-wal");
         fs::copy_file(other.string() + "-shm", s.string() + "-shm");
     },
     DocumentDamage::Line::logSetAside},
    {"AnotherKindOfDatabasesLog",
     [](const fs::path& s) {
         // A database of another kind in WAL mode, so it has a -wal log to copy; only that log is
         // placed beside the store.
         const fs::path other = s.parent_path().parent_path() / "notes.db";
         sql(other,
             "PRAGMA journal_mode=WAL; CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('" +
                 std::string(3000, 'n') + "');",
             true);
         fs::copy_file(other.string() + "-wal", s.string() + "-wal");
     },
     DocumentDamage::Line::logSetAside},
    {"RandomBytesAsItsLog", [](const fs::path& s) { writeBytes(s.string() + "-wal", randomBytes(9000, 4)); },
     DocumentDamage::Line::logSetAside},
    // Something else where the file belongs.
    {"FolderInPlaceOfTheStore",
     [](const fs::path& s) {
         // A folder with a file inside stands where the store belongs; the test checks that the
         // inside file survives being set aside.
         fs::remove(s);
         fs::create_directories(s);
         writeBytes(s / "inside", "kept");
     },
     DocumentDamage::Line::setAside},
    {"PipeInPlaceOfTheStore",
     [](const fs::path& s) {
         fs::remove(s);
         // An ASSERT here returns only from this lambda; the test's HasFatalFailure check stops
         // the case.
         ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
     },
     DocumentDamage::Line::setAside},
};

class DamagedDocumentStores : public ::testing::TestWithParam<DocumentDamage> {
protected:
    // Copies the app's resources into the temporary folder and resets the main queue to real time,
    // so signIn's runUntil waits up to 60 real seconds.
    void SetUp() override {
        const char* source = std::getenv("PRAVIX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::copy(fs::path(source) / "Pravix" / "Resources", work.path() / "Resources", fs::copy_options::recursive);
        fs::create_directories(dataDir());
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Real);
    }
    void TearDown() override {
        // Points the shared Firestore, settings and main bundle away from this case's folder, so
        // the next case starts from none of them.
        firebase::Firestore::configure(std::make_unique<firebase::SqliteDocumentStore>(""));
        platform::foundation::UserDefaults::configureVolatile();
        platform::foundation::Bundle::configureMain(std::nullopt, {});
    }

    fs::path dataDir() const { return work.path() / "data"; }
    // The same store path the app uses for this data folder, taken from Firestore rather than
    // spelled out.
    fs::path store() const { return firebase::Firestore::embeddedFile(dataDir()); }

    // The Google sign-in's completion as the sign-in page gives it, in this process on the data
    // folder the app ran on; the lines it printed until its profile write was answered.
    std::vector<std::string> signIn() {
        // Settings, bundle and Firestore are set up on the app's data folder before the completion
        // runs, so the profile goes into the store the app left behind.
        platform::foundation::UserDefaults::configure(dataDir(), bundle);
        platform::foundation::Bundle::configureMain(bundle, work.path() / "Resources");
        firebase::Firestore::configure(firebase::FirestoreSettings{dataDir(), ""});
        // Capture starts before the completion so that every line it prints is seen.
        ConsoleCapture console;
        platform::googlesignin::GIDSignInResult result;
        result.user = std::make_shared<platform::googlesignin::GIDGoogleUser>();
        result.user->userID = "g-ada";
        result.user->profile = platform::googlesignin::GIDProfileData("Ada Lovelace", "ada@example.org", std::nullopt);
        SignUpHandler::shared().googleSignupCompletion(result, std::nullopt);
        const auto answered = [&] {
            const auto lines = console.lines();
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line == written || line.rfind("Error writing document", 0) == 0;
            });
        };
        // runUntil runs the main queue until answered holds or 60 seconds pass; EXPECT rather than
        // ASSERT so the lines still come back for the failure message.
        EXPECT_TRUE(platform::dispatch::MainQueue::shared().runUntil(answered, 60)) << "the profile write was not answered";
        return console.lines();
    }

    pravix::test::TempDir work;
};

TEST_P(DamagedDocumentStores, TheAppStartsTheSignInSaysOneLineKeepsTheBadFilesAsideAndWritesTheProfile) {
    const DocumentDamage& c = GetParam();
    makeSoundStore(store());
    c.damage(store());
    // An ASSERT inside makeSoundStore or a damage only leaves that function, so the case is
    // stopped here instead.
    if (HasFatalFailure()) {
        return;
    }
    // Snapshots the store, its -wal and its -shm; only suffixes holding bytes here must later be
    // found aside with the same bytes.
    std::map<std::string, std::optional<std::string>> before;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        before[suffix] = fileBytes(store().string() + suffix);
    }
    // symlink_status reads the entry itself, so a folder or pipe in place of the store is recorded
    // as such.
    const fs::file_type typeBefore = fs::symlink_status(store()).type();

    // false runs the app as the current user; it must exit 0 and print a "loadcount: " line,
    // showing its launch went through.
    const AppRun run = runApp(work.path(), dataDir(), bundle, false);
    std::string transcript;
    for (const auto& line : run.lines) {
        transcript += line + "\n";
    }
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << "the app did not run its course: " << run.status << "\n"
        << transcript << fileBytes(work.path() / "app.err").value_or("");
    ASSERT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                            [](const std::string& line) { return line.rfind("loadcount: ", 0) == 0; }))
        << transcript;

    // Sign-in happens after the app has exited, in this process, on the store the app left.
    const std::vector<std::string> lines = signIn();
    std::string said;
    for (const auto& line : lines) {
        said += line + "\n";
    }
    // Only lines starting "Document database: " count as the store's words about damage.
    std::vector<std::string> storeLines;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(storeLines),
                 [](const std::string& line) { return line.rfind("Document database: ", 0) == 0; });
    // In every case, the profile write must succeed.
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), written) != lines.end()) << said;
    const std::string file = store().string();
    // Maps each kept suffix ("", "-wal", "-shm") to the path it was moved to.
    const auto aside = asideEntries(store().parent_path());
    switch (c.line) {
        case DocumentDamage::Line::setAside: {
            // Exactly one line, in one of two phrasings, ending in " and starting empty" and
            // holding no line break.
            ASSERT_EQ(storeLines.size(), 1u) << said;
            EXPECT_TRUE(storeLines[0].rfind("Document database: cannot read " + file + " (", 0) == 0 ||
                        storeLines[0].rfind("Document database: " + file + " was ", 0) == 0)
                << storeLines[0];
            EXPECT_TRUE(storeLines[0].ends_with(" and starting empty")) << storeLines[0];
            EXPECT_EQ(storeLines[0].find('\n'), std::string::npos) << storeLines[0];
            ASSERT_FALSE(aside.empty());
            for (const auto& [suffix, bytes] : before) {
                if (bytes) {
                    ASSERT_TRUE(aside.count(suffix)) << "\"" << suffix << "\" was not kept";
                    EXPECT_EQ(fileBytes(aside.at(suffix)), bytes) << "\"" << suffix << "\" changed";
                }
            }
            // A folder must keep its contents when set aside, and a pipe must stay a pipe.
            if (typeBefore == fs::file_type::directory) {
                EXPECT_EQ(fileBytes(aside.at("") / "inside"), "kept");
            } else if (typeBefore == fs::file_type::fifo) {
                EXPECT_TRUE(fs::is_fifo(aside.at("")));
            }
            break;
        }
        case DocumentDamage::Line::logSetAside:
            ASSERT_EQ(storeLines.size(), 1u) << said;
            // rfind at position 0 returning 0 means the line starts with this text.
            EXPECT_EQ(storeLines[0].rfind("Document database: the log beside " + file + " is not its own (", 0), 0u)
                << storeLines[0];
            ASSERT_TRUE(aside.count("-wal"));
            EXPECT_EQ(fileBytes(aside.at("-wal")), before["-wal"]);
            // Only the log goes aside here; the store file itself stays in place.
            EXPECT_FALSE(aside.count("")) << "the store itself is sound";
            break;
        case DocumentDamage::Line::none:
            EXPECT_TRUE(storeLines.empty()) << said;
            EXPECT_TRUE(aside.empty());
            break;
    }

    // The store opens without a word now, holds the profile, and what it held when it was sound.
    firebase::Firestore::configure(std::make_unique<firebase::SqliteDocumentStore>(""));
    // Any line printed from here on, by opening, reading or writing, fails the check at the end.
    ConsoleCapture console;
    firebase::SqliteDocumentStore reopened(store());
    const auto profile = reopened.read({users, "ada@example.org"});
    // The message dereferences error only when the check fails, that is, only when an error is
    // present.
    EXPECT_FALSE(profile.error) << profile.error->description();
    // The sign-in wrote the name, the email and the Google user ID under uniqueId_g.
    EXPECT_EQ(profile.data, (firebase::DocumentData{{"userName", PropertyList("Ada Lovelace")},
                                                    {"userEmail", PropertyList("ada@example.org")},
                                                    {"uniqueId_g", PropertyList("g-ada")}}));
    // A set-aside store began empty, so user3's profile is looked for only where the store was
    // kept.
    if (c.line != DocumentDamage::Line::setAside) {
        EXPECT_TRUE(reopened.read({users, "user3@example.org"}).data);
    }
    // set returns an empty error on success.
    EXPECT_FALSE(reopened.set({users, "next@example.org"}, R"({"userEmail":"next@example.org"})"));
    // front() is evaluated only when the check fails, so only when there is a line.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

// Names each case after its name field, giving test names such as
// Damages/DamagedDocumentStores.…/CutToHalf.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedDocumentStores, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<DocumentDamage>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace pravix::stores

#endif  // PRAVIX_APP
