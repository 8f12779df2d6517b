// What only one engine has to show: the embedded file's durability and damage handling, the
// server engine's unreachable server, and the console form of document fields.
#include <fstream>

#include "Platform/Foundation/Console.h"
#include "tests/Platform/Firebase/DocumentDatabaseFixture.h"

namespace platform::firebase::test {
namespace {

using Code = FirestoreError::Code;

class EngineTest : public ::testing::Test {
protected:
    // Each test starts on a virtual clock with an empty main queue.
    void SetUp() override { dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual); }
    // Reconfiguring the shared store keeps a server store set by one test from reaching later
    // tests.
    void TearDown() override { Firestore::configure(std::make_unique<SqliteDocumentStore>("")); }

    pravix::test::TempDir folder;
};

// A key used directly against store objects, bypassing document references.
const DocumentKey ada{"apps/x/users", "ada@example.org"};

TEST_F(EngineTest, EmbeddedDocumentsOutliveTheStoreThatWroteThem) {
    const auto file = Firestore::embeddedFile(folder.path());
    {
        SqliteDocumentStore store(file);
        ASSERT_FALSE(store.set(ada, R"({"uniqueId":"1","userName":"Ada"})"));
        ASSERT_FALSE(store.update(ada, R"({"userName":"Ada L"})"));
    }
    SqliteDocumentStore reopened(file);
    const ReadAnswer answer = reopened.read(ada);
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.data, (DocumentData{{"uniqueId", "1"}, {"userName", "Ada L"}}));
    // query takes the value as a type-and-text pair; here it is the string "1".
    EXPECT_EQ(reopened.query("apps/x/users", "uniqueId", {"string", "1"}).documents.size(), 1u);
}

TEST_F(EngineTest, AnEmbeddedFileThatIsNotADatabaseIsMovedAsideAndANewOneStarted) {
    const auto file = Firestore::embeddedFile(folder.path());
    std::filesystem::create_directories(file.parent_path());
    // Plain text sits where the database file belongs.
    std::ofstream(file) << "not a database, but someone's text that must not be lost";
    foundation::ConsoleCapture console;

    SqliteDocumentStore store(file);
    EXPECT_FALSE(store.set(ada, R"({"a":"1"})"));

    std::size_t moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // rfind(prefix, 0) == 0 tests for a name starting with the prefix. Each such entry counts
        // as a moved-aside copy.
        moved += entry.path().filename().string().rfind("documents.sqlite.unreadable-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(moved, 1u);
    // Exactly one console line must report the move.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("moved it to"), std::string::npos) << console.lines()[0];
}

TEST_F(EngineTest, AnEmbeddedFileThatCannotBeOpenedIsLeftAloneAndCallsFailUnavailable) {
    // A file where the store's folder should be: nothing to read, nothing to move.
    std::ofstream(folder.path() / "Firestore") << "x";
    const auto file = Firestore::embeddedFile(folder.path());
    foundation::ConsoleCapture console;
    SqliteDocumentStore store(file);
    const auto error = store.set(ada, R"({"a":"1"})");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::unavailable);
    // The blocking file must still be a regular file, and nothing may be logged, since there was
    // nothing to move.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "Firestore"));
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(EngineTest, AServerThatCannotBeReachedFailsEveryCallUnavailableWithoutShowingThePassword) {
    // The host is a folder in the temporary directory with port 1, where no server answers. The
    // URL carries a password so the test can check that the error text leaves it out.
    const std::string url = "postgresql://pravix:secret-password@/pravix?host=" + folder.path().string() + "&port=1";
    Firestore::configure(FirestoreSettings{{}, url});
    bool answered = false;
    Firestore::firestore().collection("apps/x/users").document("a").setData({{"a", "1"}}, [&](auto error) {
        answered = true;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Code::unavailable);
        EXPECT_EQ(error->description().find("secret-password"), std::string::npos) << error->description();
    });
    // runUntil returns false if the completion has not run within its bound of 20, and that fails
    // the test.
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return answered; }, 20));
}

TEST(DocumentDataTest, DictionaryDescription) {
    using foundation::PropertyList;
    // An empty dictionary prints as "[:]". Keys come out sorted (l, n, ok, userName) whatever
    // order they were given in, with inner quotes escaped.
    EXPECT_EQ(dictionaryDescription({}), "[:]");
    EXPECT_EQ(dictionaryDescription({{"userName", "Ada \"L\""}, {"n", 2}, {"ok", false}, {"l", PropertyList::Array{1}}}),
              R"(["l": [1], "n": 2, "ok": false, "userName": "Ada \"L\""])");
}

}  // namespace
}  // namespace platform::firebase::test
