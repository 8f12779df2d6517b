// The document database's rules, run the same way against the embedded (SQLite) and the server
// (PostgreSQL) engine.
#include <sqlite3.h>

#include <thread>

#include "tests/Platform/Firebase/DocumentDatabaseFixture.h"

namespace platform::firebase::test {
namespace {

using platform::foundation::PropertyList;
using Code = FirestoreError::Code;

// All helper documents go into apps/<app>/users. Cases that share the default app keep their ids
// apart, and EqualityQuery passes its own app names so that each case queries only its own
// documents.
CollectionReference users(const std::string& app = "com.example.app") {
    return Firestore::firestore().collection("apps").document(app).collection("users");
}

// One write in a case: `update` true is an update and false a set, as the case names show. When
// `error` is empty the write must succeed.
struct Step {
    bool update;
    DocumentData fields;
    std::optional<Code> error;  // what the step must fail with, if anything
};

struct WriteCase {
    const char* name;
    std::vector<Step> steps;
    std::optional<DocumentData> stored;  // the document afterwards; empty: it does not exist
};

// Each case gets a document of its own and runs its steps in order. When the only step fails,
// `stored` is empty, which shows that a refused first write leaves no document behind.
const WriteCase writeCases[] = {
    {"UpdateOfMissingDocumentFailsWithNotFound", {{true, {{"a", "1"}}, Code::notFound}}, std::nullopt},
    {"SetCreatesTheDocumentWithExactlyItsFields",
     {{false, {{"userName", "Ada"}, {"userEmail", "ada@example.org"}}, std::nullopt}},
     DocumentData{{"userName", "Ada"}, {"userEmail", "ada@example.org"}}},
    {"UpdateSetsNamedFieldsAndKeepsTheOthers",
     {{false, {{"a", "1"}, {"b", "2"}}, std::nullopt}, {true, {{"b", "3"}, {"c", "4"}}, std::nullopt}},
     DocumentData{{"a", "1"}, {"b", "3"}, {"c", "4"}}},
    {"SetReplacesTheWholeDocument",
     {{false, {{"a", "1"}, {"b", "2"}}, std::nullopt}, {false, {{"c", "3"}}, std::nullopt}},
     DocumentData{{"c", "3"}}},
    {"ValuesOfEveryKindReadBackAsWritten",
     {{false,
       {{"n", 5},
        {"f", 1.5},
        {"t", true},
        {"list", PropertyList::Array{1, "x"}},
        {"map", PropertyList::Dictionary{{"k", "v"}}},
        {"text", "\xC3\xA9t\xC3\xA9 \"quoted\" 'single' \\ ; DROP TABLE documents; --"}},
       std::nullopt}},
     DocumentData{{"n", 5},
                  {"f", 1.5},
                  {"t", true},
                  {"list", PropertyList::Array{1, "x"}},
                  {"map", PropertyList::Dictionary{{"k", "v"}}},
                  {"text", "\xC3\xA9t\xC3\xA9 \"quoted\" 'single' \\ ; DROP TABLE documents; --"}}},
    {"BytesAreRefusedAndNothingIsWritten",
     {{false, {{"d", PropertyList::Data{1, 2}}}, Code::invalidArgument}},
     std::nullopt},
    {"TextThatIsNotUtf8IsRefused", {{false, {{"t", "\xFF"}}, Code::invalidArgument}}, std::nullopt},
};

TEST_P(DocumentDatabaseTest, Writes) {
    for (const auto& c : writeCases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the document id, so no case meets another's document in the shared
        // collection.
        const auto document = users().document(std::string(c.name) + "@example.org");
        for (const auto& step : c.steps) {
            const auto error = writeDocument(document, step.update, step.fields);
            // Comparing optional codes catches both an unexpected error and a missing expected
            // one. The streamed description names whatever error actually came back.
            EXPECT_EQ(error ? std::optional<Code>(error->code) : std::nullopt, step.error)
                << (error ? error->description() : "no error");
        }
        // Checked once after all steps. For UpdateSetsNamedFieldsAndKeepsTheOthers the read must
        // be {a:1, b:3, c:4}: b is overwritten, a is kept and c is added.
        EXPECT_EQ(readDocument(document), c.stored);
    }
}

// Stored text that no write of the app makes, put in place as another program could.
class StoredTextTest : public DocumentDatabaseTest {
protected:
    // Writes `json` straight into the fields column of a row that already exists, bypassing the
    // store's own encoding. Because this is an UPDATE, a missing row changes nothing and raises no
    // error. The server cast to jsonb needs the text to be valid JSON.
    void putStored(const DocumentKey& key, const std::string& json) {
        if (GetParam() == Engine::server) {
            std::string problem;
            pravix::test::TestPostgres::execute(
                serverURL, "UPDATE documents SET fields = '" + json + "'::jsonb WHERE path = '" + key.path() + "'",
                problem);
            // A fatal assertion in this void helper returns only from the helper, so the calling
            // test goes on running after it.
            ASSERT_TRUE(problem.empty()) << problem;
            return;
        }
        sqlite3* db = nullptr;
        // Opens the same file the embedded store uses, as a separate connection.
        ASSERT_EQ(sqlite3_open(Firestore::embeddedFile(folder.path()).c_str(), &db), SQLITE_OK);
        const std::string sql = "UPDATE documents SET fields = '" + json + "' WHERE path = '" + key.path() + "'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Gives the raw stored text of a row. On the embedded path the result is empty when the file
    // cannot be opened, the statement fails or no row matches.
    std::string stored(const DocumentKey& key) {
        if (GetParam() == Engine::server) {
            std::string problem;
            return pravix::test::TestPostgres::execute(
                serverURL, "SELECT fields::text FROM documents WHERE path = '" + key.path() + "'", problem);
        }
        sqlite3* db = nullptr;
        std::string text;
        if (sqlite3_open(Firestore::embeddedFile(folder.path()).c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            const std::string sql = "SELECT fields FROM documents WHERE path = '" + key.path() + "'";
            // Only the first row is read; a path names at most one document.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK &&
                sqlite3_step(select) == SQLITE_ROW) {
                text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return text;
    }
};

// Each case sets a readable document and then overwrites its stored text with a value the app
// cannot decode. It then checks that an update fails internal and leaves the text unchanged, that
// a read fails internal, and that a set recovers the document.
TEST_P(StoredTextTest, ADocumentTheAppCannotReadIsNeitherUpdatedNorReportedWritten) {
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"AnArray", R"([1, "x"])"},
        {"AText", R"("text")"},
        {"ANumber", "5"},
        {"AnObjectHoldingNull", R"({"a": null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = users().document(std::string(c.name) + "@example.org");
        // Built by hand so that its path matches the one the helper's SQL selects; the collection
        // mirrors users().
        const DocumentKey key{"apps/com.example.app/users", document.documentID()};
        ASSERT_FALSE(writeDocument(document, false, {{"a", "1"}}));
        putStored(key, c.json);
        // The snapshot is taken after putStored, so the comparison after the failed update would
        // expose any write the update made.
        const std::string before = stored(key);
        // A non-empty snapshot proves putStored reached a row. Without this check, the later
        // comparison could pass on two empty strings.
        ASSERT_FALSE(before.empty());

        const auto error = writeDocument(document, true, {{"b", "2"}});
        ASSERT_TRUE(error) << "an update reported success for a document that cannot be read";
        EXPECT_EQ(error->code, Code::internal) << error->description();
        EXPECT_EQ(stored(key), before);

        bool answered = false;
        // ASSERT_TRUE inside the completion returns from the lambda only. `answered` is set first,
        // so the wait still ends.
        document.getDocument([&](std::optional<DocumentSnapshot> snapshot, std::optional<FirestoreError> readError) {
            answered = true;
            EXPECT_FALSE(snapshot);
            ASSERT_TRUE(readError);
            EXPECT_EQ(readError->code, Code::internal);
        });
        waitFor([&] { return answered; });
        // A set replaces it with what can be read.
        EXPECT_FALSE(writeDocument(document, false, {{"b", "2"}}));
        EXPECT_EQ(readDocument(document), (DocumentData{{"b", "2"}}));
    }
}

// StoredTextTest is a separate fixture class and needs its own instantiation over both engines.
INSTANTIATE_TEST_SUITE_P(Engines, StoredTextTest, ::testing::Values(Engine::embedded, Engine::server), engineName);

TEST_P(DocumentDatabaseTest, AnIdOfTenThousandBytesIsTakenLikeAnyOther) {
    // Letters that do not repeat in any pattern: a server that compresses index entries cannot
    // shrink them below the size of an index page's share.
    std::string id;
    // A multiply-and-add sequence whose bits from 16 upward pick one of 36 characters. Trace:
    // state 1 becomes 1103527590, shifted right by 16 that is 16838, and 16838 % 36 = 26, so the
    // first character is '0'.
    for (unsigned state = 1; id.size() < 10000;) {
        state = state * 1103515245u + 12345u;
        id += "abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 16) % 36];
    }
    // The id comes to 10012 bytes, ending like the other e-mail ids.
    id += "@example.org";
    const auto document = users().document(id);
    // An update before any set must fail with notFound rather than invalidArgument, which shows
    // that the long id reaches the lookup.
    auto error = writeDocument(document, true, {{"a", "1"}});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::notFound);
    error = writeDocument(document, false, {{"uniqueId", "long"}, {"userEmail", id}});
    ASSERT_FALSE(error) << error->description();
    error = writeDocument(document, true, {{"userName", "Ada"}});
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(readDocument(document), (DocumentData{{"uniqueId", "long"}, {"userEmail", id}, {"userName", "Ada"}}));
    // The query must return the full long id, not a shortened one.
    EXPECT_EQ(findDocuments(users().whereField("uniqueId", "long")).ids, std::vector<std::string>{id});
    // Another id that shares all but its last byte is another document.
    const auto neighbour = users().document(id.substr(0, id.size() - 1) + "h");
    ASSERT_FALSE(writeDocument(neighbour, false, {{"uniqueId", "long"}}));
    // Both documents now hold uniqueId "long".
    EXPECT_EQ(findDocuments(users().whereField("uniqueId", "long")).ids.size(), 2u);
    // The unchanged read proves the neighbour's set did not replace the first document.
    EXPECT_EQ(readDocument(document), (DocumentData{{"uniqueId", "long"}, {"userEmail", id}, {"userName", "Ada"}}));
}

// One query scenario. The documents are set in order, then `field` == `value` is asked within app
// "a".
struct QueryCase {
    const char* name;
    std::vector<std::pair<std::string, DocumentData>> documents;  // "app/id" -> fields, set in order
    std::string field;
    PropertyList value;
    std::vector<std::string> found;  // ids, in the order returned
    // The error the query must give. Error cases also expect no ids.
    std::optional<Code> error;
};

// Worked cases: u2 is written before u1 but must come back as u1, u2. Among the string "1", the
// integer 1 and the boolean true, only the integer matches 1. u1 is set twice, and only its last
// value counts.
const QueryCase queryCases[] = {
    {"NoDocumentMatches", {{"a/u1", {{"uniqueId", "x"}}}}, "uniqueId", "y", {}, std::nullopt},
    {"TwoMatchesComeInIdOrder",
     {{"a/u2", {{"uniqueId", "x"}}}, {"a/u1", {{"uniqueId", "x"}, {"userName", "A"}}}, {"a/u3", {{"uniqueId", "z"}}}},
     "uniqueId", "x", {"u1", "u2"}, std::nullopt},
    {"OtherAppsUsersAreNotFound", {{"a/u1", {{"uniqueId", "x"}}}, {"b/u2", {{"uniqueId", "x"}}}}, "uniqueId", "x",
     {"u1"}, std::nullopt},
    {"TheTypeMustMatchToo", {{"a/text", {{"n", "1"}}}, {"a/number", {{"n", 1}}}, {"a/flag", {{"n", true}}}}, "n", 1,
     {"number"}, std::nullopt},
    {"ABooleanFindsBooleans", {{"a/text", {{"ok", "true"}}}, {"a/flag", {{"ok", true}}}}, "ok", true, {"flag"},
     std::nullopt},
    {"AReplacedValueIsNoLongerFound", {{"a/u1", {{"uniqueId", "x"}}}, {"a/u1", {{"uniqueId", "y"}}}}, "uniqueId", "x",
     {}, std::nullopt},
    {"QuotesInTheValueAreJustText", {{"a/u1", {{"uniqueId", "x' OR '1'='1"}}}, {"a/u2", {{"uniqueId", "x"}}}},
     "uniqueId", "x' OR '1'='1", {"u1"}, std::nullopt},
    {"ADoubleCannotBeCompared", {}, "n", 1.5, {}, Code::invalidArgument},
    {"AFieldNameIsNeeded", {}, "", "x", {}, Code::invalidArgument},
};

TEST_P(DocumentDatabaseTest, EqualityQuery) {
    int round = 0;
    for (const auto& c : queryCases) {
        SCOPED_TRACE(c.name);
        // Each case in apps of its own.
        const std::string prefix = "q" + std::to_string(++round);
        for (const auto& [where, fields] : c.documents) {
            // Split at the first slash: "b/u2" goes to app prefix+"b" with id "u2".
            const std::string app = prefix + where.substr(0, where.find('/'));
            ASSERT_FALSE(writeDocument(users(app).document(where.substr(where.find('/') + 1)), false, fields));
        }
        // Only app prefix+"a" is queried, so documents placed under "b" must not appear.
        const Found found = findDocuments(users(prefix + "a").whereField(c.field, c.value));
        EXPECT_EQ(found.ids, c.found);
        EXPECT_EQ(found.error ? std::optional<Code>(found.error->code) : std::nullopt, c.error);
    }
}

// Decided before any engine is asked, so one engine stands for both.
TEST(DocumentReferenceTest, ReferencesThatAddressNothingFailEveryCall) {
    // The virtual clock reset starts with an empty main queue. A store is configured even though
    // each call is refused before reaching it.
    dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    Firestore::configure(std::make_unique<SqliteDocumentStore>(""));
    // None of these addresses a document: an empty id, an id with a slash that forms a collection
    // path, a dot-dot segment, and a one-segment document path.
    const DocumentReference invalid[] = {
        users().document(""),
        users().document("a/b"),  // a collection's path
        Firestore::firestore().collection("apps").document("x/../y"),
        Firestore::firestore().document("apps"),
    };
    for (const auto& document : invalid) {
        SCOPED_TRACE(document.path());
        // Both a set and an update are checked, since each reaches the store by its own call.
        auto error = writeDocument(document, false, {{"a", "1"}});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Code::invalidArgument);
        error = writeDocument(document, true, {{"a", "1"}});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Code::invalidArgument);
    }
    // The same e-mail as a document id, without the slash, works.
    EXPECT_FALSE(writeDocument(users().document("a@b"), false, {{"a", "1"}}));
}

TEST_P(DocumentDatabaseTest, CompletionsRunLaterOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    const auto document = users().document("ada@example.org");
    // The calls are issued back to back without waiting. The query comes after the set and the
    // update, so it must see both fields.
    document.setData({{"uniqueId", "1"}}, [&](std::optional<FirestoreError> error) {
        EXPECT_FALSE(error);
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        order.push_back("set");
    });
    document.updateData({{"more", "2"}}, [&](std::optional<FirestoreError> error) {
        EXPECT_FALSE(error);
        order.push_back("update");
    });
    users().whereField("uniqueId", "1").getDocuments([&](std::optional<QuerySnapshot> snapshot, auto) {
        ASSERT_TRUE(snapshot);
        ASSERT_EQ(snapshot->count(), 1u);
        EXPECT_EQ(snapshot->documents[0].data(), (DocumentData{{"uniqueId", "1"}, {"more", "2"}}));
        order.push_back("query");
    });
    // An empty id is refused without the engine, so its completion may arrive at any position. It
    // is removed before the order is compared.
    users().document("").setData({}, [&](auto) { order.push_back("invalid"); });
    // Checked right after the calls and before any waiting, so any completion run inside its own
    // call would already show here.
    EXPECT_TRUE(order.empty()) << "a completion ran inside the call that started it";
    // Four completions are expected: set, update, query and the refused write.
    waitFor([&] { return order.size() == 4; });
    // The engine's calls run in the order asked; an invalid reference answers without the engine.
    std::erase(order, "invalid");
    EXPECT_EQ(order, (std::vector<std::string>{"set", "update", "query"}));
}

// Each test of the fixture runs once per engine; engineName names the instances.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentDatabaseTest, ::testing::Values(Engine::embedded, Engine::server),
                         engineName);

}  // namespace
}  // namespace platform::firebase::test
