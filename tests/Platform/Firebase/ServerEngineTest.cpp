// What only the server engine has to show: a server that stops answering, and a database whose
// table another role made.
#include <utility>

#include "Platform/Foundation/Console.h"
#include "tests/Platform/Firebase/DocumentDatabaseFixture.h"

namespace platform::firebase::test {
namespace {

using Code = FirestoreError::Code;
using pravix::test::TestPostgres;

class ServerEngineTest : public ::testing::Test {
protected:
    void SetUp() override { dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual); }
    void TearDown() override {
        Firestore::configure(std::make_unique<SqliteDocumentStore>(""));
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    }

    static CollectionReference users() { return Firestore::firestore().collection("apps/com.example.app/users"); }

    static std::optional<Code> codeOf(const std::optional<FirestoreError>& error) {
        return error ? std::optional<Code>(error->code) : std::nullopt;
    }

    // The URL of role "writer" in the database at `ownerURL`: not a superuser, not the owner, so
    // PostgreSQL 15 lets it create nothing in schema public; `grants` are given to it besides.
    // Empty (with `problem` set) when that cannot be set up.
    static std::string writerOf(const std::string& ownerURL, const std::string& grants, std::string& problem) {
        TestPostgres::execute(ownerURL,
                              "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'writer') THEN"
                              " CREATE ROLE writer LOGIN; END IF; END $$;"
                              "REVOKE CREATE ON SCHEMA public FROM PUBLIC;" + grants,
                              problem);
        if (!problem.empty()) {
            return "";
        }
        std::string writerURL = ownerURL;
        writerURL.replace(writerURL.find("user=postgres"), 13, "user=writer");
        return writerURL;
    }
};

std::size_t linesContaining(const foundation::ConsoleCapture& console, const std::string& part) {
    std::size_t count = 0;
    for (const auto& line : console.lines()) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Lets a frozen server go on whatever the test's outcome, so that no call stays blocked on it.
struct Thaw {
    TestPostgres& cluster;
    ~Thaw() { cluster.thaw(); }
};

TEST_F(ServerEngineTest, AServerThatStopsAnsweringFailsEachCallInTimeWithOneLineAndServesAgainWhenBack) {
    std::string problem;
    // A cluster of its own: no other test meets it frozen.
    auto cluster = TestPostgres::start(problem);
    ASSERT_NE(cluster, nullptr) << problem;
    Firestore::configure(std::make_unique<PostgresDocumentStore>(cluster->url(), std::chrono::seconds(2)));
    const auto ada = users().document("ada@example.org");
    ASSERT_FALSE(writeDocument(ada, false, {{"uniqueId", "1"}}));  // connected, table made

    foundation::ConsoleCapture console;
    Thaw thaw{*cluster};
    ASSERT_TRUE(cluster->freeze());
    // On the open connection, then each time on a new one that the frozen server never answers.
    for (const bool update : {true, false, true}) {
        const auto error = writeDocument(ada, update, {{"userName", "Ada"}});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Code::unavailable) << error->description();
    }
    bool answered = false;
    users().whereField("uniqueId", "1").getDocuments([&](auto snapshot, auto error) {
        answered = true;
        EXPECT_FALSE(snapshot);
        EXPECT_EQ(codeOf(error), Code::unavailable);
    });
    waitFor([&] { return answered; });
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Document database: the server gave no answer within 2 s; "
                                                         "profile writes fail until it answers again"}));

    ASSERT_TRUE(cluster->thaw());
    const auto error = writeDocument(ada, true, {{"userName", "Ada"}});
    EXPECT_FALSE(error) << error->description();
    EXPECT_EQ(readDocument(ada), (DocumentData{{"uniqueId", "1"}, {"userName", "Ada"}}));

    // A second silence is said again.
    ASSERT_TRUE(cluster->freeze());
    EXPECT_EQ(codeOf(writeDocument(ada, true, {{"userName", "B"}})), Code::unavailable);
    EXPECT_EQ(linesContaining(console, "gave no answer"), 2u);
}

struct TableCase {
    const char* name;
    const char* made;  // the statements that make the table, as its owner; none: no table
};

// The layouts a database may hold: the table this engine makes, and the one earlier versions made.
const TableCase tableCases[] = {
    {"MadeByThisEngine", nullptr},
    {"MadeByAnEarlierVersion",
     "CREATE TABLE documents (path text PRIMARY KEY, collection text NOT NULL, id text NOT NULL,"
     " fields jsonb NOT NULL);"
     "CREATE INDEX documents_by_collection ON documents (collection, id);"},
};

class ExistingTableTest : public ServerEngineTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ExistingTableTest, ARoleThatMayOnlyReadInsertAndUpdateTheTableStoresProfiles) {
    std::string problem;
    auto* cluster = TestPostgres::shared(problem);
    ASSERT_NE(cluster, nullptr) << problem;
    const std::string ownerURL = cluster->newDatabaseURL(problem);
    ASSERT_FALSE(ownerURL.empty()) << problem;
    if (GetParam().made != nullptr) {
        TestPostgres::execute(ownerURL, GetParam().made, problem);
    } else {
        Firestore::configure(std::make_unique<PostgresDocumentStore>(ownerURL));
        ASSERT_FALSE(writeDocument(users().document("owner@example.org"), false, {{"uniqueId", "0"}}));
    }
    ASSERT_TRUE(problem.empty()) << problem;
    const std::string writerURL = writerOf(ownerURL, "GRANT SELECT, INSERT, UPDATE ON documents TO writer;", problem);
    ASSERT_TRUE(problem.empty()) << problem;

    Firestore::configure(std::make_unique<PostgresDocumentStore>(writerURL));
    const auto ada = users().document("ada@example.org");
    EXPECT_EQ(codeOf(writeDocument(ada, true, {{"uniqueId", "1"}})), Code::notFound);
    auto error = writeDocument(ada, false, {{"uniqueId", "1"}});
    EXPECT_FALSE(error) << error->description();
    error = writeDocument(ada, true, {{"userName", "Ada"}});
    EXPECT_FALSE(error) << error->description();
    error = writeDocument(ada, false, {{"uniqueId", "1"}, {"userName", "Ada L"}});
    EXPECT_FALSE(error) << error->description();
    EXPECT_EQ(readDocument(ada), (DocumentData{{"uniqueId", "1"}, {"userName", "Ada L"}}));
    EXPECT_EQ(findDocuments(users().whereField("uniqueId", "1")).ids, std::vector<std::string>{"ada@example.org"});
    EXPECT_EQ(TestPostgres::execute(ownerURL, "SELECT count(*) FROM documents WHERE id = 'ada@example.org'", problem),
              "1");
}

INSTANTIATE_TEST_SUITE_P(Tables, ExistingTableTest, ::testing::ValuesIn(tableCases),
                         [](const ::testing::TestParamInfo<TableCase>& param) { return std::string(param.param.name); });

TEST_F(ServerEngineTest, ARoleThatMayNotCreateTheMissingTableFailsEachCallUnavailable) {
    std::string problem;
    auto* cluster = TestPostgres::shared(problem);
    ASSERT_NE(cluster, nullptr) << problem;
    const std::string ownerURL = cluster->newDatabaseURL(problem);
    ASSERT_FALSE(ownerURL.empty()) << problem;
    const std::string writerURL = writerOf(ownerURL, "", problem);
    ASSERT_TRUE(problem.empty()) << problem;
    Firestore::configure(std::make_unique<PostgresDocumentStore>(writerURL));
    const auto error = writeDocument(users().document("ada@example.org"), false, {{"uniqueId", "1"}});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::unavailable);
    EXPECT_NE(error->message.find("cannot make the document table"), std::string::npos) << error->message;
}

}  // namespace
}  // namespace platform::firebase::test
