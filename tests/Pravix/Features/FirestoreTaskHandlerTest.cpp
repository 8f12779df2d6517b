// Profile documents written by the update-then-set rule, on both document database engines.
#include "Pravix/Features/FirestoreTaskHandler.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "tests/Platform/Firebase/DocumentDatabaseFixture.h"

namespace pravix {
namespace {

namespace firebase = platform::firebase;
using firebase::DocumentData;

constexpr const char* written = "Document successfully written!";

// Fixture run once per document database engine. SetUp chooses the tessaly variant, so a write
// made before any useVariant call lands in that app's users collection. TearDown clears the main
// bundle identifier before the base fixture tears down.
class FirestoreTaskHandlerTest : public firebase::test::DocumentDatabaseTest {
protected:
    void SetUp() override {
        DocumentDatabaseTest::SetUp();
        // Default variant for every case; a Write switches to its own variant before each handler
        // call.
        useVariant("com.dovrel.tessaly");
    }
    void TearDown() override {
        // Leaves no identifier configured, so the variant does not carry over into later tests.
        platform::foundation::Bundle::configureMain(std::nullopt, {});
        DocumentDatabaseTest::TearDown();
    }

    void useVariant(const std::string& identifier) {
        // The handler takes its collection from the main bundle identifier, so switching it here
        // moves later writes to "apps/<identifier>/users".
        platform::foundation::Bundle::configureMain(identifier, folder.path() / "Resources");
    }

    // Writes through the handler and waits for its console line.
    std::vector<std::string> update(const std::string& id, DocumentData fields) {
        // Cleared first, so only the lines of this write are returned.
        console.clear();
        FirestoreTaskHandler::shared().updateDocument(0, id, std::move(fields));
        // The handler reports asynchronously, so the call returns before its line is printed.
        firebase::test::waitFor([&] { return !console.lines().empty(); });
        // Room for a second line that must not come.
        platform::dispatch::MainQueue::shared().runUntil([] { return false; }, 0.05);
        return console.lines();
    }

    static std::optional<DocumentData> stored(const std::string& variant, const std::string& id) {
        // The document ID is the e-mail itself. The result is nullopt when no document exists,
        // which the rejected-e-mail case expects.
        return firebase::test::readDocument(firebase::Firestore::firestore().collection("apps/" + variant + "/users").document(id));
    }

    platform::foundation::ConsoleCapture console;
};

// One handler call: the variant to switch to, the e-mail used as the document ID, the fields sent,
// and the exact console lines expected from it.
struct Write {
    std::string variant;
    std::string id;
    DocumentData fields;
    std::vector<std::string> lines;  // what the write prints
};

// Writes run in order; the stored list is checked only after all of them. A nullopt entry means no
// document may exist at that ID.
struct DocumentCase {
    const char* name;
    std::vector<Write> writes;
    std::vector<std::tuple<std::string, std::string, std::optional<DocumentData>>> stored;  // variant, id, fields
};

const std::string tessaly = "com.dovrel.tessaly";
const std::string halbrin = "com.dovrel.halbrin";
const DocumentData appleFields{{"userName", "Ada"}, {"userEmail", "ada@example.org"}, {"uniqueId", "a1"}};
// Shares userName and userEmail with appleFields, drops uniqueId and adds userImage and
// uniqueId_g. Sent second, it shows the merge: named fields are overwritten and uniqueId survives.
const DocumentData googleFields{{"userName", "Ada L"}, {"userImage", "http://img/1"}, {"userEmail", "ada@example.org"},
                                {"uniqueId_g", "g1"}};

// All cases run in one test against one engine. Each is kept apart by the suffix added to its
// e-mails, not by clearing the database.
const DocumentCase documentCases[] = {
    {"AMissingDocumentIsCreatedWithExactlyTheFields",
     {{tessaly, "ada@example.org", appleFields, {written}}},
     {{tessaly, "ada@example.org", appleFields}}},
    {"ALaterSignInUpdatesNamedFieldsAndKeepsTheOthers",
     {{tessaly, "ada@example.org", appleFields, {written}}, {tessaly, "ada@example.org", googleFields, {written}}},
     {{tessaly, "ada@example.org",
       DocumentData{{"userName", "Ada L"}, {"userImage", "http://img/1"}, {"userEmail", "ada@example.org"},
                    {"uniqueId", "a1"}, {"uniqueId_g", "g1"}}}}},
    {"TwoVariantsKeepTwoDocumentsForOneEmail",
     {{tessaly, "ada@example.org", {{"uniqueId", "a1"}}, {written}},
      {halbrin, "ada@example.org", {{"uniqueId", "h1"}}, {written}}},
     {{tessaly, "ada@example.org", DocumentData{{"uniqueId", "a1"}}},
      {halbrin, "ada@example.org", DocumentData{{"uniqueId", "h1"}}}}},
    // The "/"s of this address would name a document of another collection below the users one
    // ("ada/notes" under users), which a write without the check would create.
    {"AnEmailThatCannotNameADocumentWritesNothing",
     {{tessaly, "", {{"userName", "Ada"}},
       {"Profile not written: the e-mail \"\" cannot name a document (it is empty or holds \"/\")"}},
      {tessaly, "ada/notes/x@example.org", {{"userName", "Ada"}},
       {"Profile not written: the e-mail \"ada/notes/x@example.org\" cannot name a document (it is empty or holds "
        "\"/\")"}}},
     {{tessaly, "ada/notes/x@example.org", std::nullopt}, {tessaly, "ada@example.org", std::nullopt}}},
};

// For each case, performs the writes in order and checks their line counts and texts, then checks
// the resulting documents.
TEST_P(FirestoreTaskHandlerTest, ProfileDocuments) {
    int round = 0;
    for (const auto& c : documentCases) {
        SCOPED_TRACE(c.name);
        // Each case under e-mails of its own.
        const std::string suffix = ".case" + std::to_string(++round);
        for (const auto& w : c.writes) {
            useVariant(w.variant);
            // An empty ID stays empty, so the rejected-empty-e-mail write is not turned into a
            // valid ID. The count is compared first, and a mismatch is reported there.
            EXPECT_EQ(update(w.id.empty() ? w.id : w.id + suffix, w.fields).size(), w.lines.size());
            // Bounded by both sizes, so a missing or extra line fails the count check above
            // instead of reading out of range.
            for (std::size_t i = 0; i < w.lines.size() && i < console.lines().size(); ++i) {
                std::string line = w.lines[i];
                // Expected lines that quote an e-mail must quote the suffixed ID the handler
                // actually received. 12 is the length of "@example.org", so the suffix goes right
                // after it.
                if (const auto at = line.find("@example.org"); at != std::string::npos) {
                    line.insert(at + 12, suffix);
                }
                EXPECT_EQ(console.lines()[i], line);
            }
        }
        for (const auto& [variant, id, fields] : c.stored) {
            // Stored IDs carry the same suffix as the written ones. The message names the variant
            // and ID when a case has several documents.
            EXPECT_EQ(stored(variant, id + suffix), fields) << variant << "/" << id;
        }
    }
}

// Runs ProfileDocuments once on the embedded engine and once on the server engine, with test names
// from engineName.
INSTANTIATE_TEST_SUITE_P(Engines, FirestoreTaskHandlerTest,
                         ::testing::Values(firebase::test::Engine::embedded, firebase::test::Engine::server),
                         firebase::test::engineName);

// The collection path follows the bundle identifier: a ".watchkitapp" identifier maps to its base
// app's collection, and no identifier gives "apps/ /users".
TEST(FirestoreTaskHandlerPathTest, TheUsersCollectionOfTheRunningVariant) {
    test::TempDir resources;
    const auto path = [] { return FirestoreTaskHandler::shared().collectionReference(0).path(); };
    platform::foundation::Bundle::configureMain("com.dovrel.tessaly", resources.path());
    EXPECT_EQ(path(), "apps/com.dovrel.tessaly/users");
    platform::foundation::Bundle::configureMain("com.dovrel.halbrin.watchkitapp", resources.path());
    EXPECT_EQ(path(), "apps/com.dovrel.halbrin/users");
    platform::foundation::Bundle::configureMain(std::nullopt, resources.path());
    EXPECT_EQ(path(), "apps/ /users");
    // Clears the identifier again so it does not reach later tests.
    platform::foundation::Bundle::configureMain(std::nullopt, {});
}

// An engine whose answers the test chooses, for the failures no real engine gives on demand.
class ScriptedStore : public firebase::DocumentStore {
public:
    // Each operation returns its given error, or nullopt for success, whatever key or data it
    // receives.
    ScriptedStore(std::optional<firebase::FirestoreError> update, std::optional<firebase::FirestoreError> set)
        : update_(std::move(update)), set_(std::move(set)) {}
    std::optional<firebase::FirestoreError> update(const firebase::DocumentKey&, const std::string&) override {
        return update_;
    }
    std::optional<firebase::FirestoreError> set(const firebase::DocumentKey&, const std::string&) override {
        // Counted through a shared pointer, so the test can still read the count after the store
        // itself is moved into Firestore::configure.
        ++*sets;
        return set_;
    }
    // Queries and reads return empty answers; the handler's write path only needs update and set.
    firebase::QueryAnswer query(const std::string&, const std::string&, const firebase::ComparedValue&) override {
        return {};
    }
    firebase::ReadAnswer read(const firebase::DocumentKey&) override { return {}; }

    // Shared with the test through its copy of this pointer.
    std::shared_ptr<int> sets = std::make_shared<int>(0);

private:
    std::optional<firebase::FirestoreError> update_;
    std::optional<firebase::FirestoreError> set_;
};

// The update is tried first. Only a notFound refusal leads to a set, and the line printed is the
// error of whichever call failed last.
TEST(FirestoreTaskHandlerFailureTest, OnlyAMissingDocumentFallsBackToTheSet) {
    using Code = firebase::FirestoreError::Code;
    const struct {
        const char* name;
        std::optional<firebase::FirestoreError> update;
        std::optional<firebase::FirestoreError> set;
        int sets;
        std::string line;
    } cases[] = {
        {"BothFail", firebase::FirestoreError{Code::notFound, "no document"},
         firebase::FirestoreError{Code::internal, "disk full"}, 1, "Error writing document: internal: disk full"},
        {"UpdateRefusedForAnotherReason", firebase::FirestoreError{Code::unavailable, "server down"}, std::nullopt, 0,
         "Error writing document: unavailable: server down"},
    };
    // The scripted store answers through the main queue, which is reset to virtual clock mode
    // before any case runs.
    platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_unique<ScriptedStore>(c.update, c.set);
        // Taken before the store is moved away, so the set count stays readable.
        auto sets = store->sets;
        firebase::Firestore::configure(std::move(store));
        platform::foundation::ConsoleCapture console;
        FirestoreTaskHandler::shared().updateDocument(0, "ada@example.org", {{"userName", "Ada"}});
        // ASSERT ends the case when no line comes within the 20 limit, so the checks below never
        // see a stale console.
        ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil([&] { return !console.lines().empty(); }, 20));
        // Keeps the queue running so a second line, which must not appear, would be caught by the
        // exact comparison below.
        platform::dispatch::MainQueue::shared().runUntil([] { return false; }, 0.05);
        EXPECT_EQ(console.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(*sets, c.sets);
    }
    // Puts a SqliteDocumentStore back in place of the scripted one, so later tests do not talk to
    // the scripted engine.
    firebase::Firestore::configure(std::make_unique<firebase::SqliteDocumentStore>(""));
}

}  // namespace
}  // namespace pravix
