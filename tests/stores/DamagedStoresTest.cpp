// The app started on damaged settings store files, one kind of damage per case: it starts and runs
// its launch, prints one line about the damage, keeps the bad files aside byte for byte, and its
// next write succeeds where the folder allows it. A stored value that does not read is left out
// with one line and costs no other. Stored values of the wrong shape are read leniently by the
// launch, which says nothing of them, and kept aside with one line by the favourites and recipe
// stores at their next write.
// Built only where the desktop app is (PRAVIX_APP names it).
#if defined(PRAVIX_APP)

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Features/AiRecipesModal.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Features/RecipesManager.h"
#include "tests/stores/StoreDamageKit.h"
#include "tests/support/TempDir.h"

namespace pravix::stores {
namespace {

namespace fs = std::filesystem;
using platform::foundation::ConsoleCapture;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;

const std::string bundle = "com.dovrel.tessaly";
constexpr uid_t nobody = 65534;

PropertyList dataOf(std::string_view text) { return PropertyList(PropertyList::Data(text.begin(), text.end())); }

// One kind of damage and what the app must make of it.
struct DamageCase {
    const char* name;
    // Damages the store of a data folder that holds a sound store (see makeSoundStore).
    std::function<void(const fs::path& store)> damage;
    enum class Line { setAside, logSetAside, cannotWrite, valueLeftOut, favouritesKeptAside, recipesKeptAside, none };
    Line line;
    bool readOnly = false;  // the damage leaves the store unwritable: values read, changes kept in memory
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedStores : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        const char* source = std::getenv("PRAVIX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::copy(fs::path(source) / "Pravix" / "Resources", work.path() / "Resources", fs::copy_options::recursive);
        fs::create_directories(dataDir());
    }

    fs::path dataDir() const { return work.path() / "data"; }
    fs::path store() const { return dataDir() / "Preferences" / (bundle + ".sqlite"); }

    test::TempDir work;
};

// A store as a user's looks: first-run answers, a launch count, favourites, a recipe, and enough
// other values to span several pages; closed cleanly.
void makeSoundStore(const fs::path& dataDir) {
    UserDefaults defaults(dataDir, bundle);
    defaults.set(std::string("en"), "selected_language");
    defaults.set(std::string("%7B%22goal%22%3A%22e2e%22%7D"), "onboardPrefs");
    defaults.set(std::int64_t{5}, "loadcount");
    FavouritesManager favourites(defaults);
    favourites.addFavourite("https://img.example/a/cat.png");
    favourites.addFavourite("https://img.example/b/dog.png");
    AiRecipesModal recipe;
    recipe.id = 1;
    recipe.userPrompt = "soup";
    recipe.prompt = "tomato soup";
    RecipesManager(defaults).addRecipe(recipe);
    for (int i = 0; i < 12; ++i) {
        defaults.set(PropertyList(std::string(900, static_cast<char>('a' + i))), "note" + std::to_string(i));
    }
}

// One more write by a process that dies with it in the log.
void writeThenVanish(const fs::path& dataDir) {
    const pid_t child = ::fork();
    if (child == 0) {
        UserDefaults defaults(dataDir, bundle);
        ::_exit(defaults.set(std::string("late"), "late") ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A log of another store, left by a process that died.
void foreignStoreLog(const fs::path& store) {
    const fs::path other = store.parent_path().parent_path() / "other";
    {
        UserDefaults(other, "com.example.other").set(std::string(3000, 'z'), "k");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        UserDefaults defaults(other, "com.example.other");
        ::_exit(defaults.set(std::string("late"), "late") ? 0 : 3);
    }
    ::waitpid(child, nullptr, 0);
    const fs::path otherStore = other / "Preferences" / "com.example.other.sqlite";
    fs::copy_file(otherStore.string() + "-wal", store.string() + "-wal");
    fs::copy_file(otherStore.string() + "-shm", store.string() + "-shm");
}

const DamageCase damageCases[] = {
    // The file itself.
    {"CutInsideTheHeader", [](const fs::path& s) { fs::resize_file(s, 50); }, DamageCase::Line::setAside},
    {"CutToItsHeader", [](const fs::path& s) { fs::resize_file(s, 100); }, DamageCase::Line::setAside},
    {"CutToHalf", [](const fs::path& s) { fs::resize_file(s, fs::file_size(s) / 2); }, DamageCase::Line::setAside},
    {"CutOnePageShort", [](const fs::path& s) { fs::resize_file(s, fs::file_size(s) - 4096); },
     DamageCase::Line::setAside},
    {"RandomBytes", [](const fs::path& s) { writeBytes(s, randomBytes(fs::file_size(s), 1)); },
     DamageCase::Line::setAside},
    {"RandomBytesAfterTheHeader",
     [](const fs::path& s) {
         std::string bytes = *fileBytes(s);
         const std::string noise = randomBytes(bytes.size() - 4096, 2);
         bytes.replace(4096, noise.size(), noise);
         writeBytes(s, bytes);
     },
     DamageCase::Line::setAside},
    {"TextInPlaceOfTheStore", [](const fs::path& s) { writeBytes(s, "my settings\n"); }, DamageCase::Line::setAside},
    {"ForeignDatabase",
     [](const fs::path& s) {
         fs::remove(s);
         sql(s, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('not settings');");
     },
     DamageCase::Line::setAside},
    {"ForeignTableUnderOurVersion",
     [](const fs::path& s) { sql(s, "DROP TABLE defaults; CREATE TABLE other(x); PRAGMA user_version=1;"); },
     DamageCase::Line::setAside},
    {"NewerFormat", [](const fs::path& s) { sql(s, "PRAGMA user_version=9"); }, DamageCase::Line::setAside},
    // One value that does not read (the launch writes it anew).
    {"ValueThatDoesNotDecode",
     [](const fs::path& s) { sql(s, "UPDATE defaults SET value = x'7A00' WHERE key = 'loadcount'"); },
     DamageCase::Line::valueLeftOut},
    {"RowOfAnotherType", [](const fs::path& s) { sql(s, "UPDATE defaults SET value = 42 WHERE key = 'loadcount'"); },
     DamageCase::Line::valueLeftOut},
    {"ValueNestedDeeperThanTheLimit",
     [](const fs::path& s) {
         std::string deep;
         for (int i = 0; i <= platform::foundation::maxNestingDepth; ++i) {
             deep += "610100000000000000";  // an array of one
         }
         sql(s, "UPDATE defaults SET value = x'" + deep + "690500000000000000' WHERE key = 'loadcount'");
     },
     DamageCase::Line::valueLeftOut},
    // The file beside its own log, which holds an acknowledged write.
    {"EmptiedBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s.parent_path().parent_path());
         fs::resize_file(s, 0);
     },
     DamageCase::Line::setAside},
    {"RandomBytesBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s.parent_path().parent_path());
         writeBytes(s, randomBytes(fs::file_size(s), 3));
     },
     DamageCase::Line::setAside},
    {"CutToHalfBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s.parent_path().parent_path());
         fs::resize_file(s, fs::file_size(s) / 2);
     },
     DamageCase::Line::setAside},
    {"MissingBesideItsLog",
     [](const fs::path& s) {
         writeThenVanish(s.parent_path().parent_path());
         fs::remove(s);
     },
     DamageCase::Line::setAside},
    // A log that is not the store's.
    {"AnotherStoresLog", foreignStoreLog, DamageCase::Line::logSetAside},
    {"AnotherKindOfDatabasesLog",
     [](const fs::path& s) {
         const fs::path other = s.parent_path().parent_path() / "notes.db";
         sql(other, "PRAGMA journal_mode=WAL; CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('" +
                        std::string(3000, 'n') + "');",
             true);
         fs::copy_file(other.string() + "-wal", s.string() + "-wal");
     },
     DamageCase::Line::logSetAside},
    {"ItsLogWithADamagedHeader",
     [](const fs::path& s) {
         writeThenVanish(s.parent_path().parent_path());
         std::string log = *fileBytes(s.string() + "-wal");
         log[9] ^= 0x40;
         writeBytes(s.string() + "-wal", log);
     },
     DamageCase::Line::logSetAside},
    {"RandomBytesAsItsLog", [](const fs::path& s) { writeBytes(s.string() + "-wal", randomBytes(9000, 4)); },
     DamageCase::Line::logSetAside},
    // Something else where the file belongs.
    {"FolderInPlaceOfTheStore",
     [](const fs::path& s) {
         fs::remove(s);
         fs::create_directories(s);
         writeBytes(s / "inside", "kept");
     },
     DamageCase::Line::setAside},
    {"PipeInPlaceOfTheStore",
     [](const fs::path& s) {
         fs::remove(s);
         ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
     },
     DamageCase::Line::setAside},
    // Stores that cannot be written.
    {"ReadOnlyFile", [](const fs::path& s) { ::chmod(s.c_str(), 0444); }, DamageCase::Line::cannotWrite, true},
    {"ReadOnlyFolder", [](const fs::path& s) { ::chmod(s.parent_path().c_str(), 0555); },
     DamageCase::Line::cannotWrite, true},
    // Stored values of the wrong shape.
    {"FavouritesHoldingANull", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle).set(dataOf("[null]"), "favorites");
     }, DamageCase::Line::favouritesKeptAside},
    {"FavouritesHoldingAnEntryAndANull", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle)
             .set(dataOf(R"([{"favId":"a","favImageUrl":"u/a.png","createdDate":1},null])"), "favorites");
     }, DamageCase::Line::favouritesKeptAside},
    {"FavouritesHoldingText", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle).set(std::string("[]"), "favorites");
     }, DamageCase::Line::favouritesKeptAside},
    {"FavouritesThatAreNotJson", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle).set(dataOf("<html>"), "favorites");
     }, DamageCase::Line::favouritesKeptAside},
    {"RecipesHoldingADictionary", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle)
             .set(PropertyList(PropertyList::Dictionary{{"id", PropertyList(std::int64_t{1})}}), "ai-recipes");
     }, DamageCase::Line::recipesKeptAside},
    {"RecipesWithATextElement", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle)
             .set(PropertyList(PropertyList::Array{dataOf(R"({"id":1,"userPrompt":"u","prompt":"p"})"),
                                                   PropertyList("text")}),
                  "ai-recipes");
     }, DamageCase::Line::recipesKeptAside},
    {"RecipesWithAnElementThatDoesNotDecode", [](const fs::path& s) {
         UserDefaults(s.parent_path().parent_path(), bundle)
             .set(PropertyList(PropertyList::Array{dataOf(R"({"id":1,"userPrompt":"u","prompt":"p"})"),
                                                   dataOf("[null]")}),
                  "ai-recipes");
     }, DamageCase::Line::recipesKeptAside},
    {"LaunchValuesOfOtherKinds", [](const fs::path& s) {
         UserDefaults defaults(s.parent_path().parent_path(), bundle);
         defaults.set(std::int64_t{7}, "selected_language");
         defaults.set(std::string("many"), "loadcount");
         defaults.set(PropertyList(PropertyList::Dictionary{}), "onboardPrefs");
         defaults.set(dataOf("\x01\x02"), "themeColor");
         defaults.set(PropertyList(PropertyList::Array{}), "appleUserId");
         defaults.set(PropertyList(PropertyList::Array{PropertyList(1.5)}), "onboardData");
     }, DamageCase::Line::none},
};

// Lines the stores print about what they found.
bool isStoreLine(const std::string& line) {
    return line.rfind("UserDefaults: ", 0) == 0 || line.rfind("Stored favourites could not be read", 0) == 0 ||
           line.rfind("Stored recipes could not be read", 0) == 0;
}

TEST_P(DamagedStores, TheAppStartsSaysOneLineKeepsTheBadFilesAsideAndWritesOn) {
    const DamageCase& c = GetParam();
    makeSoundStore(dataDir());
    c.damage(store());
    if (HasFatalFailure()) {
        return;
    }
    // What lies there now, byte for byte.
    std::map<std::string, std::optional<std::string>> before;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        before[suffix] = fileBytes(store().string() + suffix);
    }
    const fs::file_type typeBefore = fs::symlink_status(store()).type();
    const bool asNobody = c.readOnly && ::geteuid() == 0;
    if (asNobody) {
        ASSERT_EQ(::chown(work.path().c_str(), nobody, nobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0) << entry.path();
        }
    }

    // The launch never reads the favourites or the recipes (those stores meet their values
    // below), and must say nothing of them.
    const bool storeValue =
        c.line == DamageCase::Line::favouritesKeptAside || c.line == DamageCase::Line::recipesKeptAside;
    const AppRun run = runApp(work.path(), dataDir(), bundle, asNobody);
    std::string transcript;
    for (const auto& line : run.lines) {
        transcript += line + "\n";
    }
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << "the app did not run its course: " << run.status << "\n"
        << transcript << fileBytes(work.path() / "app.err").value_or("");
    // The launch went through: it counted itself.
    ASSERT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                            [](const std::string& line) { return line.rfind("loadcount: ", 0) == 0; }))
        << transcript;
    std::vector<std::string> storeLines;
    std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(storeLines), isStoreLine);
    const std::string file = store().string();
    const auto aside = asideEntries(store().parent_path());
    switch (c.line) {
        case DamageCase::Line::setAside: {
            ASSERT_EQ(storeLines.size(), 1u) << transcript;
            EXPECT_TRUE(storeLines[0].rfind("UserDefaults: cannot read " + file + " (", 0) == 0 ||
                        storeLines[0].rfind("UserDefaults: " + file + " was ", 0) == 0)
                << storeLines[0];
            EXPECT_NE(storeLines[0].find(" and starting empty"), std::string::npos) << storeLines[0];
            ASSERT_FALSE(aside.empty());
            for (const auto& [suffix, bytes] : before) {
                if (bytes) {
                    ASSERT_TRUE(aside.count(suffix)) << "\"" << suffix << "\" was not kept";
                    EXPECT_EQ(fileBytes(aside.at(suffix)), bytes) << "\"" << suffix << "\" changed";
                }
            }
            if (typeBefore == fs::file_type::directory) {
                EXPECT_EQ(fileBytes(aside.at("") / "inside"), "kept");
            } else if (typeBefore == fs::file_type::fifo) {
                EXPECT_TRUE(fs::is_fifo(aside.at("")));
            }
            break;
        }
        case DamageCase::Line::logSetAside:
            ASSERT_EQ(storeLines.size(), 1u) << transcript;
            EXPECT_EQ(storeLines[0].rfind("UserDefaults: the log beside " + file + " is not its own (", 0), 0u)
                << storeLines[0];
            ASSERT_TRUE(aside.count("-wal"));
            EXPECT_EQ(fileBytes(aside.at("-wal")), before["-wal"]);
            EXPECT_FALSE(aside.count("")) << "the store itself is sound";
            break;
        case DamageCase::Line::cannotWrite:
            ASSERT_EQ(storeLines.size(), 1u) << transcript;
            EXPECT_EQ(storeLines[0].rfind("UserDefaults: cannot write " + file + " (", 0), 0u) << storeLines[0];
            // The settings were read: the launch counted on from them.
            EXPECT_TRUE(std::find(run.lines.begin(), run.lines.end(), "loadcount: 6") != run.lines.end())
                << transcript;
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(fileBytes(store()), before[""]);
            break;
        case DamageCase::Line::valueLeftOut:
            ASSERT_EQ(storeLines.size(), 1u) << transcript;
            EXPECT_EQ(storeLines[0].rfind("UserDefaults: cannot read the value of \"loadcount\" in " + file + " (", 0), 0u)
                << storeLines[0];
            EXPECT_TRUE(storeLines[0].ends_with("); left it out")) << storeLines[0];
            // Counted anew, and nothing else lost: the language was there, so no first run.
            EXPECT_TRUE(std::find(run.lines.begin(), run.lines.end(), "loadcount: 1") != run.lines.end())
                << transcript;
            EXPECT_TRUE(aside.empty());
            break;
        case DamageCase::Line::favouritesKeptAside:
        case DamageCase::Line::recipesKeptAside:
        case DamageCase::Line::none:
            EXPECT_TRUE(storeLines.empty()) << transcript;
            EXPECT_TRUE(aside.empty());
            break;
    }
    if (c.readOnly) {
        return;
    }

    // The store opens without a word now, and takes the next write.
    ConsoleCapture console;
    UserDefaults defaults(dataDir(), bundle);
    EXPECT_FALSE(defaults.storePath().empty());
    EXPECT_TRUE(defaults.set(std::string("written"), "next"));
    const bool started = c.line == DamageCase::Line::setAside;
    // A new store, or one whose count did not read as a number, counts the launch as the first.
    const bool countedAnew =
        started || c.line == DamageCase::Line::none || c.line == DamageCase::Line::valueLeftOut;
    EXPECT_EQ(defaults.integerForKey("loadcount"), countedAnew ? 1 : 6);
    if (c.line == DamageCase::Line::valueLeftOut || storeValue) {
        // The rest of the store as it was.
        EXPECT_EQ(defaults.stringForKey("selected_language"), "en");
        EXPECT_EQ(defaults.stringForKey("note11"), std::string(900, 'l'));
        EXPECT_TRUE(defaults.objectForKey("favorites"));
        EXPECT_TRUE(defaults.objectForKey("ai-recipes"));
    }
    if (c.line == DamageCase::Line::favouritesKeptAside) {
        const auto kept = defaults.objectForKey("favorites");
        FavouritesManager favourites(defaults);
        favourites.addFavourite("https://img.example/next.png");
        EXPECT_EQ(defaults.objectForKey("favorites.unreadable"), kept);
        EXPECT_EQ(favourites.favourites.size(), 1u);
    }
    if (c.line == DamageCase::Line::recipesKeptAside) {
        const auto kept = defaults.objectForKey("ai-recipes");
        RecipesManager recipes(defaults);
        recipes.deleteRecipe(99);
        AiRecipesModal recipe;
        recipe.id = 2;
        recipes.addRecipe(recipe);
        EXPECT_EQ(defaults.objectForKey("ai-recipes.unreadable"), kept);
        EXPECT_FALSE(recipes.recipesJSON(false).value_or("[]") == "[\n\n]");
    }
    std::vector<std::string> lines = console.lines();
    std::erase_if(lines, [](const std::string& line) { return line.rfind("Saving favourite with ID: ", 0) == 0; });
    const std::size_t keptLines = c.line == DamageCase::Line::favouritesKeptAside || c.line == DamageCase::Line::recipesKeptAside;
    EXPECT_EQ(lines.size(), keptLines) << (lines.empty() ? "" : lines.front());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStores, ::testing::ValuesIn(damageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pravix::stores

#endif  // PRAVIX_APP
