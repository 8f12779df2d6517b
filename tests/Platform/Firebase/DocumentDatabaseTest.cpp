// The document database's rules, run the same way against the embedded (SQLite) and the server
// (PostgreSQL) engine.
#include <thread>

#include "tests/Platform/Firebase/DocumentDatabaseFixture.h"

namespace platform::firebase::test {
namespace {

using platform::foundation::PropertyList;
using Code = FirestoreError::Code;

CollectionReference users(const std::string& app = "com.example.app") {
    return Firestore::firestore().collection("apps").document(app).collection("users");
}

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
        const auto document = users().document(std::string(c.name) + "@example.org");
        for (const auto& step : c.steps) {
            const auto error = writeDocument(document, step.update, step.fields);
            EXPECT_EQ(error ? std::optional<Code>(error->code) : std::nullopt, step.error)
                << (error ? error->description() : "no error");
        }
        EXPECT_EQ(readDocument(document), c.stored);
    }
}

struct QueryCase {
    const char* name;
    std::vector<std::pair<std::string, DocumentData>> documents;  // "app/id" -> fields, set in order
    std::string field;
    PropertyList value;
    std::vector<std::string> found;  // ids, in the order returned
    std::optional<Code> error;
};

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
            const std::string app = prefix + where.substr(0, where.find('/'));
            ASSERT_FALSE(writeDocument(users(app).document(where.substr(where.find('/') + 1)), false, fields));
        }
        const Found found = findDocuments(users(prefix + "a").whereField(c.field, c.value));
        EXPECT_EQ(found.ids, c.found);
        EXPECT_EQ(found.error ? std::optional<Code>(found.error->code) : std::nullopt, c.error);
    }
}

// Decided before any engine is asked, so one engine stands for both.
TEST(DocumentReferenceTest, ReferencesThatAddressNothingFailEveryCall) {
    dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    Firestore::configure(std::make_unique<SqliteDocumentStore>(""));
    const DocumentReference invalid[] = {
        users().document(""),
        users().document("a/b"),  // a collection's path
        Firestore::firestore().collection("apps").document("x/../y"),
        Firestore::firestore().document("apps"),
    };
    for (const auto& document : invalid) {
        SCOPED_TRACE(document.path());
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
    users().document("").setData({}, [&](auto) { order.push_back("invalid"); });
    EXPECT_TRUE(order.empty()) << "a completion ran inside the call that started it";
    waitFor([&] { return order.size() == 4; });
    // The engine's calls run in the order asked; an invalid reference answers without the engine.
    std::erase(order, "invalid");
    EXPECT_EQ(order, (std::vector<std::string>{"set", "update", "query"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentDatabaseTest, ::testing::Values(Engine::embedded, Engine::server),
                         engineName);

}  // namespace
}  // namespace platform::firebase::test
