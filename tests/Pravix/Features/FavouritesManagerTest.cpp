/*
 * Checks how favIdFromURL turns an image URL into an id, and how FavouritesManager keeps its list,
 * saves it and reads it back. Each change to the list is encoded as one JSON array and stored as
 * data under "favorites". The save first posts favouritesListDidChangeNotification and then prints
 * one "Saving favourite with ID" line for each entry. A stored value that cannot be read gives an
 * empty list at creation and is copied aside at the first change. The fixture fixes the clock, so
 * stored dates can be predicted, and logs every post against the console.
 */
#include "Pravix/Features/FavouritesManager.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pravix {
namespace {

using platform::foundation::ConsoleCapture;
using platform::foundation::Date;
using platform::foundation::JsonEncoder;
using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;
using platform::foundation::UUID;
using ::testing::ElementsAre;

// Gives "<no data>" when the key is missing or holds something other than data, so a failed match
// shows a readable value instead of dereferencing nothing.
std::string storedText(const UserDefaults& defaults, const std::string& key) {
    auto value = defaults.objectForKey(key);
    if (!value || !value->dataIf()) {
        return "<no data>";
    }
    return std::string(value->dataIf()->begin(), value->dataIf()->end());
}

// Wraps text as a data value, the same kind of value a save stores, so it can stand in for a saved
// list.
PropertyList dataOf(std::string_view text) { return PropertyList(PropertyList::Data(text.begin(), text.end())); }

// True only when the text parses as a UUID and printing that UUID gives back exactly the same
// text, which is the form favIdFromURL uses for its generated ids.
bool isUpperCaseUUIDText(const std::string& text) {
    return UUID::fromString(text).has_value() && UUID::fromString(text)->uuidString() == text;
}

// One URL and the id favIdFromURL must give for it.
struct FavIdCase {
    const char* url;
    const char* id;
};

class FavIdFromURLTest : public ::testing::TestWithParam<FavIdCase> {};

// Examples: "a.b.c.jpg" gives "a". ".hidden.png" and "..x..y" show that empty pieces are skipped.
// In "q?u=a/b.c" the slash inside the query still counts, so the result is "b". A query with no
// dot before it stays in the id.
TEST_P(FavIdFromURLTest, TakesFirstDotPieceOfLastSlashPart) {
    EXPECT_EQ(favIdFromURL(GetParam().url), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Cases, FavIdFromURLTest,
                         ::testing::Values(FavIdCase{"https://img.example/a/cat.png", "cat"},
                                           FavIdCase{"https://img.example/a.b.c.jpg", "a"},
                                           FavIdCase{"https://img.example/x/.hidden.png", "hidden"},
                                           FavIdCase{"https://img.example/picture?size=large", "picture?size=large"},
                                           FavIdCase{"https://img.example/photo.png?v=2", "photo"},
                                           FavIdCase{"cat.png", "cat"},
                                           FavIdCase{"no-slash-or-dot", "no-slash-or-dot"},
                                           FavIdCase{"https://img.example/q?u=a/b.c", "b"},
                                           FavIdCase{"https://img.example/..x..y", "x"}),
                         pravix::test::numberedBy([](const FavIdCase& c) { return std::string(c.url); }));

// Covers an empty string, "/", "." and a trailing slash: each call makes a new id, so two calls on
// the same URL must differ.
TEST(FavIdFromURLRandomTest, LastPartEmptyOrOnlyDotsGivesFreshUUIDs) {
    for (const char* url : {"https://img.example/dir/", "https://img.example/...", "", "/", "."}) {
        std::string first = favIdFromURL(url);
        std::string second = favIdFromURL(url);
        EXPECT_TRUE(isUpperCaseUUIDText(first)) << url << " -> " << first;
        EXPECT_NE(first, second) << url;
    }
}

// Fixes now at 1000.25 so createdDate is known. Each post is counted, together with how many
// console lines existed at that moment, which shows whether the post came before or after the
// lines of that save.
class FavouritesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Date::setFixedNow(Date(1000.25));
        token_ = NotificationCenter::defaultCenter().addObserver(
            std::string(favouritesListDidChangeNotification), [this](const auto&) {
                ++posts_;
                linesAtPost_.push_back(console_.lines().size());
            });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(token_);
        Date::setFixedNow(std::nullopt);
    }

    // The favIds in list order, for matching against ElementsAre.
    std::vector<std::string> ids(const FavouritesManager& store) const {
        std::vector<std::string> out;
        for (const auto& entry : store.favourites) {
            out.push_back(entry->favId);
        }
        return out;
    }

    // A new instance for each test, so nothing stored by one test is seen by another.
    UserDefaults defaults_;
    ConsoleCapture console_;
    ObserverToken token_;
    int posts_ = 0;
    std::vector<std::size_t> linesAtPost_;
};

// Creating a manager only reads: with nothing stored, no key is written, nothing is posted and
// nothing is printed.
TEST_F(FavouritesManagerTest, StartsEmptyWithoutWritingAnything) {
    FavouritesManager store(defaults_);
    EXPECT_TRUE(store.favourites.empty());
    EXPECT_EQ(store.favoritesKey, "favorites");
    EXPECT_FALSE(defaults_.objectForKey("favorites"));
    EXPECT_EQ(posts_, 0);
    EXPECT_TRUE(console_.lines().empty());
}

// Moving the clock between the two adds shows that createdDate is taken when each add runs. The
// second save prints every entry again, so there are three lines in all. linesAtPost_ being 0 then
// 1 shows that each post comes before that save's prints.
TEST_F(FavouritesManagerTest, AddAppendsStoresPostsThenPrintsEveryId) {
    FavouritesManager store(defaults_);
    store.addFavourite("https://img.example/a/cat.png");
    Date::setFixedNow(Date(2000.5));
    store.addFavourite("https://img.example/b/dog.jpg");

    EXPECT_THAT(ids(store), ElementsAre("cat", "dog"));
    EXPECT_EQ(store.favourites[1]->favImageUrl, "https://img.example/b/dog.jpg");
    EXPECT_EQ(storedText(defaults_, "favorites"),
              R"([{"favId":"cat","favImageUrl":"https:\/\/img.example\/a\/cat.png","createdDate":1000.25},)"
              R"({"favId":"dog","favImageUrl":"https:\/\/img.example\/b\/dog.jpg","createdDate":2000.5}])");
    EXPECT_EQ(posts_, 2);
    // Observers run during the post, before the lines of that save.
    EXPECT_THAT(linesAtPost_, ElementsAre(0u, 1u));
    EXPECT_THAT(console_.lines(), ElementsAre("Saving favourite with ID: cat", "Saving favourite with ID: cat",
                                              "Saving favourite with ID: dog"));
}

// Entries keep their encoded text between saves: whatever happened to the list in between, the
// stored text is the list's own encoding.
TEST_F(FavouritesManagerTest, EverySaveStoresTheEncodingOfTheListAsItIsNow) {
    FavouritesManager store(defaults_);
    // Encodes the list as it is at this moment and compares the result with what is stored. The
    // trace labels which step failed.
    const auto storesItsList = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto fresh = JsonEncoder().encode(store.favourites);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(storedText(defaults_, "favorites"), *fresh);
    };
    for (const char* name : {"a", "b", "c", "d"}) {
        store.addFavourite(std::string("https://img.example/") + name + ".png");
    }
    storesItsList("added");
    store.removeFavourite("https://img.example/b.png");
    storesItsList("removed from the middle");
    // Changing the vector directly does not save anything, so saveFavourites is called by hand
    // after each direct edit.
    std::swap(store.favourites.front(), store.favourites.back());
    store.saveFavourites();
    storesItsList("reordered");
    // Built directly with a date of 5.5, far from the fixed clock, to show the stored date comes
    // from the entry and not from now.
    store.favourites.insert(store.favourites.begin() + 1, std::make_shared<FavouritesEntity>(
        FavouritesEntity{"n", "https://img.example/n.png", Date(5.5)}));
    store.saveFavourites();
    storesItsList("inserted");
    store.favourites.clear();
    store.saveFavourites();
    storesItsList("emptied");
    EXPECT_EQ(storedText(defaults_, "favorites"), "[]");
}

// Adds do not check for duplicates: the second add makes a separate entry object. Removing by URL
// then takes out every entry with that id.
TEST_F(FavouritesManagerTest, AddingOneURLTwiceKeepsTwoEntriesAndRemoveTakesBoth) {
    FavouritesManager store(defaults_);
    store.addFavourite("https://img.example/cat.png");
    store.addFavourite("https://img.example/cat.png");
    ASSERT_EQ(store.favourites.size(), 2u);
    EXPECT_NE(store.favourites[0], store.favourites[1]);

    store.removeFavourite("https://img.example/cat.png");
    EXPECT_TRUE(store.favourites.empty());
    EXPECT_EQ(storedText(defaults_, "favorites"), "[]");
}

// Removal works out the id from the given URL, so a different host and extension still give "cat"
// and remove both cat entries. The one save after it prints only "owl".
TEST_F(FavouritesManagerTest, RemoveMatchesByIdSoSharedStemsGoTogether) {
    FavouritesManager store(defaults_);
    store.addFavourite("https://img.example/a/cat.png");
    store.addFavourite("https://img.example/owl.png");
    store.addFavourite("https://img.example/b/cat.jpg");
    console_.clear();

    store.removeFavourite("https://other.example/cat.gif");
    EXPECT_THAT(ids(store), ElementsAre("owl"));
    EXPECT_THAT(console_.lines(), ElementsAre("removing from fav: cat", "Saving favourite with ID: owl"));
}

// The second URL ends in a slash, so its id is a fresh UUID, which the third line prints. Each
// removal still saves, posts once and prints its remove line and then "cat", four lines in all.
TEST_F(FavouritesManagerTest, RemovingWhatIsNotThereStillSavesPostsAndPrints) {
    FavouritesManager store(defaults_);
    store.addFavourite("https://img.example/cat.png");
    posts_ = 0;
    console_.clear();

    for (const char* url : {"https://img.example/none.png", "https://img.example/dir/"}) {
        store.removeFavourite(url);
    }
    EXPECT_THAT(ids(store), ElementsAre("cat"));
    EXPECT_EQ(posts_, 2);
    auto lines = console_.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "removing from fav: none");
    EXPECT_TRUE(isUpperCaseUUIDText(lines[2].substr(std::string("removing from fav: ").size()))) << lines[2];
}

// The inner scope destroys the first manager before the second one reads the stored list. The
// negative date shows that dates below zero survive the round trip.
TEST_F(FavouritesManagerTest, StoredListReadsBackInOrderAtCreation) {
    {
        FavouritesManager first(defaults_);
        first.addFavourite("https://img.example/one.png");
        Date::setFixedNow(Date(-5.5));
        first.addFavourite("https://img.example/two.png");
        first.removeFavourite("https://img.example/one.png");
    }
    FavouritesManager second(defaults_);
    ASSERT_EQ(second.favourites.size(), 1u);
    EXPECT_EQ(second.favourites[0]->favId, "two");
    EXPECT_EQ(second.favourites[0]->favImageUrl, "https://img.example/two.png");
    EXPECT_EQ(second.favourites[0]->createdDate, Date(-5.5));
}

// An integer date is accepted, an unknown member is ignored and the order of members inside an
// entry does not matter.
TEST_F(FavouritesManagerTest, LoadAcceptsIntegerDatesAndIgnoresExtraMembers) {
    defaults_.set(dataOf(R"([{"extra":1,"createdDate":7,"favImageUrl":"u/x.png","favId":"x"}])"), "favorites");
    FavouritesManager store(defaults_);
    ASSERT_EQ(store.favourites.size(), 1u);
    EXPECT_EQ(store.favourites[0]->createdDate, Date(7));
}

// Each of these makes the whole stored list unreadable.
class UnreadableFavouritesTest : public FavouritesManagerTest, public ::testing::WithParamInterface<PropertyList> {};

// An unreadable value leaves the list empty with no message and stays untouched in storage. The
// first change copies it to "favorites.unreadable", prints the notice and then saves. The second
// add prints only its two save lines, without the notice.
TEST_P(UnreadableFavouritesTest, StartsEmptySilentlyAndKeepsTheOldValueAsideAtTheNextChange) {
    defaults_.set(GetParam(), "favorites");
    FavouritesManager store(defaults_);
    EXPECT_TRUE(store.favourites.empty());
    EXPECT_TRUE(console_.lines().empty());
    EXPECT_EQ(defaults_.objectForKey("favorites"), GetParam());

    store.addFavourite("https://img.example/new.png");
    EXPECT_EQ(defaults_.objectForKey("favorites.unreadable"), GetParam());
    EXPECT_THAT(storedText(defaults_, "favorites"), ::testing::StartsWith(R"([{"favId":"new",)"));
    EXPECT_THAT(console_.lines(), ElementsAre("Stored favourites could not be read; kept them under favorites.unreadable",
                                              "Saving favourite with ID: new"));

    // Only the first change moves it aside.
    console_.clear();
    store.addFavourite("https://img.example/more.png");
    EXPECT_EQ(console_.lines().size(), 2u);
}

// The cases are: text that is not JSON, an object instead of an array, a list whose second entry
// has no createdDate (the whole list is rejected even though the first entry is good), a string
// date, a null id, a string value where data is expected, and a number.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableFavouritesTest,
    ::testing::Values(dataOf("not json"), dataOf(R"({"favId":"x"})"),
                      dataOf(R"([{"favId":"a","favImageUrl":"u","createdDate":1},{"favId":"b","favImageUrl":"u"}])"),
                      dataOf(R"([{"favId":"a","favImageUrl":"u","createdDate":"2020"}])"),
                      dataOf(R"([{"favId":null,"favImageUrl":"u","createdDate":1}])"), PropertyList("[]"),
                      PropertyList(std::int64_t{3})),
    pravix::test::numberedBy([](const PropertyList& value) {
        // Names each case after its data text, its string text, or "number" otherwise.
        if (const auto* data = value.dataIf()) {
            return "data " + std::string(data->begin(), data->end());
        }
        return value.stringIf() ? "text " + *value.stringIf() : std::string("number");
    }));

// A null in place of an entry, or of the list: no entry at all, so the whole list is unreadable.
std::string nullCaseName(const ::testing::TestParamInfo<PropertyList>& param) {
    // Names are taken by index, so they must stay in the same order and number as the three values
    // below.
    static const char* const names[] = {"OnlyANull", "AnEntryThenANull", "NullInPlaceOfTheList"};
    return names[param.index];
}

INSTANTIATE_TEST_SUITE_P(
    Nulls, UnreadableFavouritesTest,
    ::testing::Values(dataOf("[null]"), dataOf(R"([{"favId":"a","favImageUrl":"u/a.png","createdDate":1},null])"),
                      dataOf("null")),
    nullCaseName);

// After the broken list is moved aside once, later adds and removes are stored normally and read
// back. The copy kept aside is not touched again by these later changes.
TEST_F(FavouritesManagerTest, AListWithANullKeepsEveryLaterChangeAndTheGridWorking) {
    const PropertyList broken = dataOf(R"([{"favId":"a","favImageUrl":"u/a.png","createdDate":1},null])");
    defaults_.set(broken, "favorites");
    {
        FavouritesManager store(defaults_);
        store.addFavourite("https://img.example/b.png");
        store.removeFavourite("https://img.example/b.png");
        store.addFavourite("https://img.example/c.png");
        EXPECT_THAT(ids(store), ElementsAre("c"));
    }
    // What was written reads back, and the broken list is kept as it was.
    FavouritesManager reread(defaults_);
    EXPECT_THAT(ids(reread), ElementsAre("c"));
    EXPECT_EQ(defaults_.objectForKey("favorites.unreadable"), broken);
}

// When "favorites.unreadable" is already taken, the broken value goes under
// "favorites.unreadable.2". A removal on an empty list still saves "[]".
TEST_F(FavouritesManagerTest, AnEarlierCopyKeptAsideIsNeverOverwritten) {
    defaults_.set(PropertyList("old copy"), "favorites.unreadable");
    defaults_.set(dataOf("broken"), "favorites");
    FavouritesManager store(defaults_);
    store.removeFavourite("https://img.example/x.png");
    EXPECT_EQ(defaults_.objectForKey("favorites.unreadable"), PropertyList("old copy"));
    EXPECT_EQ(defaults_.objectForKey("favorites.unreadable.2"), dataOf("broken"));
    EXPECT_EQ(storedText(defaults_, "favorites"), "[]");
}

// The lone 0xff byte is not valid UTF-8, so encoding fails. The entry stays in memory, while
// nothing is stored, posted or printed, and storage keeps the earlier save.
TEST_F(FavouritesManagerTest, EncodingFailureKeepsTheChangeInMemoryOnly) {
    FavouritesManager store(defaults_);
    store.addFavourite("https://img.example/ok.png");
    posts_ = 0;
    console_.clear();

    store.addFavourite("https://img.example/bad\xff.png");
    EXPECT_EQ(store.favourites.size(), 2u);
    EXPECT_EQ(posts_, 0);
    EXPECT_TRUE(console_.lines().empty());
    EXPECT_THAT(storedText(defaults_, "favorites"), ::testing::Not(::testing::HasSubstr("bad")));
}

}  // namespace
}  // namespace pravix
