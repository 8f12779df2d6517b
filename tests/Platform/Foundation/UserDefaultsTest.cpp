/*
 * Tests the persistent key-value store in a temporary folder per test. Values of every
 * property-list kind are written, removed and read back after reopening, and typed reads convert
 * between text, numbers and booleans. An unreadable store is set aside whole and a single
 * unreadable value is left out, each with one console line. It also covers nesting limits on write
 * and read, a blocked or folder-shaped store path, and a standard instance that configure
 * re-points. Damage is made with SQLite or raw file writes between one store closing and the next
 * opening.
 */
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace {

using platform::foundation::ConsoleCapture;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;
using pravix::test::TempDir;

const std::string bundleId = "com.example.defaults";

// Unlike the log test's helper, this returns an empty string for a missing file.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Closing the last connection checkpoints by default, so the change is in the file before the
// store reopens.
void execSql(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class UserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path storeFile() const { return dir.path() / "Preferences" / (bundleId + ".sqlite"); }
    std::vector<std::filesystem::path> asideFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Preferences")) {
            // Set-aside logs are skipped, so a store set aside with its log counts as one entry.
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos &&
                entry.path().extension() != ".sqlite-wal") {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    TempDir dir;
};

TEST_F(UserDefaultsTest, EveryKindSurvivesReopenAndRemoveIsPersisted) {
    // The empty key, the int64 minimum and 0.1 check that edge keys and numbers round-trip
    // exactly.
    const PropertyList::Dictionary values{
        {"text", PropertyList("héllo\nworld")},
        {"empty", PropertyList("")},
        {"int", PropertyList(std::numeric_limits<std::int64_t>::min())},
        {"double", PropertyList(0.1)},
        {"bool", PropertyList(false)},
        {"data", PropertyList(PropertyList::Data{0, 1, 254, 255})},
        {"array", PropertyList(PropertyList::Array{PropertyList(PropertyList::Data{7}), PropertyList(1.0)})},
        {"dict", PropertyList(PropertyList::Dictionary{{"nested", PropertyList(PropertyList::Dictionary{{"x", PropertyList(1)}})}})},
        {"", PropertyList("empty key")},
        {"gone", PropertyList("removed below")},
        {"replaced", PropertyList("first")},
    };
    {
        UserDefaults defaults(dir.path(), bundleId);
        for (const auto& [key, value] : values) {
            EXPECT_TRUE(defaults.set(value, key)) << key;
        }
        EXPECT_TRUE(defaults.set(PropertyList(2), "replaced"));
        EXPECT_TRUE(defaults.removeObjectForKey("gone"));
        // Removing a key that was never set still reports success.
        EXPECT_TRUE(defaults.removeObjectForKey("never-set"));
    }
    PropertyList::Dictionary expected = values;
    expected.erase("gone");
    // insert_or_assign is used because replaced is already in the copy with its first value.
    expected.insert_or_assign("replaced", PropertyList(2));

    UserDefaults reopened(dir.path(), bundleId);
    EXPECT_EQ(reopened.storePath(), storeFile());
    EXPECT_EQ(reopened.dictionaryRepresentation(), expected);
    EXPECT_FALSE(reopened.objectForKey("gone"));
    EXPECT_EQ(reopened.dataForKey("data"), (PropertyList::Data{0, 1, 254, 255}));
    EXPECT_EQ(reopened.arrayForKey("array")->size(), 2u);
    EXPECT_EQ(reopened.dictionaryForKey("dict")->count("nested"), 1u);

    // Another bundle identifier is another store.
    EXPECT_TRUE(UserDefaults(dir.path(), "com.example.other").dictionaryRepresentation().empty());
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform) {
    struct Case {
        std::optional<PropertyList> stored;
        std::optional<std::string> text;
        std::int64_t integer;
        double number;
        bool flag;
    };
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // Each case gives the stored value, or nullopt to remove the key, then the string, integer,
    // double and bool reads. "+3.9" truncates to 3 but reads 3.9 as a double. Twenty nines and
    // 1e300 clamp to the int64 maximum. "12abc" reads as 0 and false. "YES" and "True" are true
    // yet read as 0, and booleans and data have no string form.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, 0.0, false},
        {PropertyList("7"), "7", 7, 7.0, true},
        {PropertyList(" -12 "), " -12 ", -12, -12.0, true},
        {PropertyList("+3.9"), "+3.9", 3, 3.9, true},
        {PropertyList("12abc"), "12abc", 0, 0.0, false},
        {PropertyList("99999999999999999999"), "99999999999999999999", max, 1e20, true},
        {PropertyList("YES"), "YES", 0, 0.0, true},
        {PropertyList("True"), "True", 0, 0.0, true},
        {PropertyList("no"), "no", 0, 0.0, false},
        {PropertyList("0"), "0", 0, 0.0, false},
        {PropertyList(""), "", 0, 0.0, false},
        {PropertyList(42), "42", 42, 42.0, true},
        {PropertyList(0), "0", 0, 0.0, false},
        {PropertyList(-2.75), "-2.75", -2, -2.75, true},
        {PropertyList(3.0), "3", 3, 3.0, true},
        {PropertyList(1e300), "1e+300", max, 1e300, true},
        {PropertyList(true), std::nullopt, 1, 1.0, true},
        {PropertyList(PropertyList::Data{1}), std::nullopt, 0, 0.0, false},
        {PropertyList(PropertyList::Array{PropertyList(1)}), std::nullopt, 0, 0.0, false},
    };
    UserDefaults defaults;  // volatile: the conversions do not depend on storage
    for (const auto& c : cases) {
        if (c.stored) {
            // One key is overwritten in each case, so no case sees another's value.
            defaults.set(*c.stored, "k");
        } else {
            defaults.removeObjectForKey("k");
        }
        std::string label = c.text.value_or("<non-text>");
        EXPECT_EQ(defaults.stringForKey("k"), c.text) << label;
        EXPECT_EQ(defaults.integerForKey("k"), c.integer) << label;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.number) << label;
        EXPECT_EQ(defaults.boolForKey("k"), c.flag) << label;
    }
    // A string is never converted to data, an array or a dictionary.
    defaults.set(PropertyList("bytes"), "k");
    EXPECT_FALSE(defaults.dataForKey("k"));
    EXPECT_FALSE(defaults.arrayForKey("k"));
    EXPECT_FALSE(defaults.dictionaryForKey("k"));
}

TEST_F(UserDefaultsTest, UnreadableStoreIsMovedAsideAndTheAppStartsEmpty) {
    struct Damage {
        const char* name;
        std::function<void(const std::filesystem::path&)> apply;
    };
    const Damage damages[] = {
        {"not a database",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'Z');
         }},
        {"damaged pages",
         [](const std::filesystem::path& file) {
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(4096 + 8);  // inside the second page, past its header's first bytes
             out << std::string(4000, '\xA5');
             // The second page's first 8 bytes are written last, after the body beyond them.
             out.seekp(4096);
             out << std::string(8, '\x7F');
         }},
        {"newer format", [](const std::filesystem::path& file) { execSql(file, "PRAGMA user_version = 9"); }},
        {"foreign database",
         [](const std::filesystem::path& file) { execSql(file, "DROP TABLE defaults; CREATE TABLE other(x)"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage starts from an empty folder, so an earlier round's set-aside file does not
        // count.
        std::filesystem::remove_all(dir.path() / "Preferences");
        {
            UserDefaults defaults(dir.path(), bundleId);
            for (int i = 0; i < 24; ++i) {
                defaults.set(PropertyList(std::string(900, static_cast<char>('a' + i))), "k" + std::to_string(i));
            }
        }
        damage.apply(storeFile());
        // Read after the damage, so the set-aside copy is compared with these bytes, not with the
        // intact store.
        const std::string damagedBytes = fileBytes(storeFile());

        ConsoleCapture console;
        {
            UserDefaults defaults(dir.path(), bundleId);
            EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
            EXPECT_TRUE(defaults.set(PropertyList("fresh"), "after"));
        }
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Kept byte for byte, never overwritten.
        EXPECT_EQ(fileBytes(aside.front()), damagedBytes);
        ASSERT_EQ(console.lines().size(), 1u);
        // The message must stay on one line even though it embeds error text.
        EXPECT_EQ(console.lines()[0].find('\n'), std::string::npos);
        EXPECT_EQ(console.lines()[0].rfind("UserDefaults: cannot read " + storeFile().string() + " (", 0), 0u)
            << console.lines()[0];
        EXPECT_NE(console.lines()[0].find("moved it to " + aside.front().string() + " and starting empty"),
                  std::string::npos)
            << console.lines()[0];

        // The new store works, and the damaged one is not looked at again.
        UserDefaults reopened(dir.path(), bundleId);
        EXPECT_EQ(reopened.dictionaryRepresentation(), (PropertyList::Dictionary{{"after", PropertyList("fresh")}}));
        // There is still one set-aside file, so opening the new store set nothing else aside.
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

// `depth` arrays, one inside the other, around an integer.
PropertyList nested(int depth) {
    // Depth 0 is the bare integer 7, and depth 2 is an array holding an array holding 7.
    PropertyList value(std::int64_t{7});
    for (int i = 0; i < depth; ++i) {
        value = PropertyList(PropertyList::Array{std::move(value)});
    }
    return value;
}

TEST_F(UserDefaultsTest, OneValueThatDoesNotReadIsLeftOutAndCostsNoOther) {
    std::string tooDeep;
    // The loop runs maxNestingDepth + 1 times, so the stored value nests one level deeper than
    // reading allows.
    for (int i = 0; i <= platform::foundation::maxNestingDepth; ++i) {
        tooDeep += "610100000000000000";  // an array of one
    }
    tooDeep += "690700000000000000";
    const struct {
        const char* name;
        std::string value;  // SQL of the stored value of "k0"
    } cases[] = {
        {"bytes that do not decode", "x'7A00'"},
        {"an integer in place of the bytes", "42"},
        {"nested deeper than the limit", "x'" + tooDeep + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "Preferences");
        {
            UserDefaults defaults(dir.path(), bundleId);
            for (int i = 0; i < 4; ++i) {
                defaults.set(PropertyList(std::string(900, static_cast<char>('a' + i))), "k" + std::to_string(i));
            }
        }
        // Written straight into the table, so the store's own write checks never see these values.
        execSql(storeFile(), "UPDATE defaults SET value = " + c.value + " WHERE key = 'k0'");
        {
            ConsoleCapture console;
            UserDefaults defaults(dir.path(), bundleId);
            // One line for the bad value, while k1 to k3 still read below.
            ASSERT_EQ(console.lines().size(), 1u);
            EXPECT_EQ(console.lines()[0].rfind("UserDefaults: cannot read the value of \"k0\" in " + storeFile().string() +
                                                   " (",
                                               0),
                      0u)
                << console.lines()[0];
            EXPECT_TRUE(console.lines()[0].ends_with("); left it out")) << console.lines()[0];
            EXPECT_FALSE(defaults.objectForKey("k0"));
            for (int i = 1; i < 4; ++i) {
                EXPECT_EQ(defaults.stringForKey("k" + std::to_string(i)), std::string(900, static_cast<char>('a' + i)));
            }
            EXPECT_TRUE(asideFiles().empty());
            // Writing k0 again replaces the unreadable row.
            EXPECT_TRUE(defaults.set(PropertyList("again"), "k0"));
        }
        // Written again, the value reads, and nothing more is said.
        ConsoleCapture console;
        UserDefaults reopened(dir.path(), bundleId);
        EXPECT_TRUE(console.lines().empty());
        EXPECT_EQ(reopened.stringForKey("k0"), "again");
        // Four keys: k0 is back beside k1 to k3.
        EXPECT_EQ(reopened.dictionaryRepresentation().size(), 4u);
    }
}

TEST_F(UserDefaultsTest, WhatCanBeWrittenIsReadBackAndWhatCannotIsRefusedAlone) {
    const int limit = platform::foundation::maxNestingDepth;
    {
        ConsoleCapture console;
        UserDefaults defaults(dir.path(), bundleId);
        EXPECT_TRUE(defaults.set(PropertyList("en"), "selected_language"));
        EXPECT_TRUE(defaults.set(nested(300), "deep"));
        EXPECT_TRUE(defaults.set(nested(limit), "deepest"));
        // A refused write returns false, prints one line, and leaves the other keys written.
        EXPECT_FALSE(defaults.set(nested(limit + 1), "tooDeep"));
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_EQ(console.lines()[0], "UserDefaults: cannot write \"tooDeep\" in " + storeFile().string() +
                                          " (nesting deeper than " + std::to_string(limit) + ")");
    }
    ConsoleCapture console;
    UserDefaults reopened(dir.path(), bundleId);
    // Reading back every accepted depth, the limit itself included, prints nothing.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
    EXPECT_EQ(reopened.stringForKey("selected_language"), "en");
    EXPECT_EQ(reopened.objectForKey("deep"), nested(300));
    EXPECT_EQ(reopened.objectForKey("deepest"), nested(limit));
    EXPECT_FALSE(reopened.objectForKey("tooDeep"));
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(UserDefaultsTest, StoreThatCannotBeOpenedIsLeftAloneAndValuesStayInMemory) {
    // A file where the store's folder should be: no store can be made there, and nothing is moved.
    std::ofstream(dir.path() / "Preferences") << "x";
    ConsoleCapture console;
    UserDefaults defaults(dir.path(), bundleId);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("UserDefaults: cannot open " + storeFile().string(), 0), 0u) << console.lines()[0];
    // set returns false because nothing reached disk, yet the value stays in memory and reads
    // back.
    EXPECT_FALSE(defaults.set(PropertyList(1), "k"));
    EXPECT_EQ(defaults.integerForKey("k"), 1);
    // The file blocking the folder is neither moved nor changed.
    EXPECT_EQ(fileBytes(dir.path() / "Preferences"), "x");
}

TEST_F(UserDefaultsTest, AFolderInPlaceOfTheStoreIsMovedAsideWholeAndANewStoreMade) {
    // A directory sits at the store's own path, with a file inside to show it is moved whole.
    std::filesystem::create_directories(storeFile());
    std::ofstream(storeFile() / "keep") << "x";
    ConsoleCapture console;
    {
        UserDefaults defaults(dir.path(), bundleId);
        EXPECT_TRUE(defaults.set(PropertyList(1), "k"));
    }
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileBytes(aside.front() / "keep"), "x");
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], "UserDefaults: " + storeFile().string() + " was a folder; moved it to " +
                                      aside.front().string() + " and starting empty");
    EXPECT_EQ(UserDefaults(dir.path(), bundleId).integerForKey("k"), 1);
}

TEST_F(UserDefaultsTest, StandardInstanceKeepsItsAddressAcrossConfigure) {
    // standard() returns one object whose backing store configure swaps. A reference taken
    // beforehand follows each new folder and sees its values.
    UserDefaults& standard = UserDefaults::standard();
    UserDefaults::configure(dir.path(), bundleId);
    EXPECT_TRUE(standard.set(PropertyList("one"), "k"));

    TempDir other;
    UserDefaults::configure(other.path(), bundleId);
    EXPECT_EQ(&UserDefaults::standard(), &standard);
    EXPECT_FALSE(standard.objectForKey("k"));

    UserDefaults::configure(dir.path(), bundleId);
    EXPECT_EQ(standard.stringForKey("k"), "one");

    // After configureVolatile there is no file, so storePath is empty and values live in memory
    // only.
    UserDefaults::configureVolatile();
    EXPECT_FALSE(standard.objectForKey("k"));
    EXPECT_TRUE(standard.set(PropertyList("memory"), "k"));
    EXPECT_TRUE(standard.storePath().empty());
}

}  // namespace
