/*
 * Tests RecipesManager, which keeps recipes as an array of JSON data elements under "ai-recipes"
 * in a UserDefaults. The fixture writes raw element texts with store(), reads them back with
 * stored(), and decodes recipesJSON listings into IDs. The tests cover delete and favourite
 * transitions, listing filters, the encoder's compact and pretty formats, undecodable elements,
 * values that are not data arrays, the copy kept aside before a lossy write, and AiRecipesModal
 * decoding and description. Every test gets fresh defaults, manager and console capture from the
 * fixture members.
 */
#include "Pravix/Features/RecipesManager.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pravix {
namespace {

using platform::foundation::ConsoleCapture;
using platform::foundation::JsonDecoder;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;
using ::testing::ElementsAre;

PropertyList::Data bytes(std::string_view text) { return PropertyList::Data(text.begin(), text.end()); }

// Compact JSON in the key order and format the manager writes, without optionals. Tests compare
// stored elements to it byte for byte, so its layout must match the manager's encoder exactly.
std::string compactRecipe(std::int64_t id, bool favorite, bool isDeleted) {
    return R"({"id":)" + std::to_string(id) + R"(,"userPrompt":"u","prompt":"p","favorite":)" +
           (favorite ? "true" : "false") + R"(,"isDeleted":)" + (isDeleted ? "true" : "false") + "}";
}

class RecipesManagerTest : public ::testing::Test {
protected:
    // Replaces whatever is under "ai-recipes" with an array holding each text as a data value.
    void store(const std::vector<std::string>& elements) {
        PropertyList::Array array;
        for (const auto& text : elements) {
            array.emplace_back(bytes(text));
        }
        defaults_.set(std::move(array), "ai-recipes");
    }

    // The stored elements as texts; nullopt when the key does not hold an array of data.
    std::optional<std::vector<std::string>> stored() const {
        auto value = defaults_.objectForKey("ai-recipes");
        // nullopt when the key is missing or its value is not an array made only of data values.
        auto elements = value ? value->asDataArray() : std::nullopt;
        if (!elements) {
            return std::nullopt;
        }
        std::vector<std::string> out;
        for (const auto& element : *elements) {
            out.emplace_back(element.begin(), element.end());
        }
        return out;
    }

    std::vector<std::int64_t> listedIds(bool favouritesOnly) {
        auto text = store_.recipesJSON(favouritesOnly);
        EXPECT_TRUE(text.has_value());
        // When no listing comes back, "[]" is decoded instead. The failed EXPECT is still reported
        // and the test goes on with no IDs.
        auto list = JsonDecoder().decode<std::vector<AiRecipesModal>>(text.value_or("[]"));
        EXPECT_TRUE(list.ok());
        std::vector<std::int64_t> ids;
        for (const auto& recipe : *list) {
            ids.push_back(recipe.id);
        }
        return ids;
    }

    UserDefaults defaults_;
    // Declared after defaults_ and built with a reference to it, so the member order must keep
    // defaults_ first.
    RecipesManager store_{defaults_};
    ConsoleCapture console_;
};

enum class Op { Delete, FavoriteOn, FavoriteOff };
struct Flags {
    bool favorite;
    bool isDeleted;
    // Defaulted equality lets the name generator find which of the four states a case starts from.
    friend bool operator==(const Flags&, const Flags&) = default;
};
struct TransitionCase {
    Op op;
    Flags before;
    std::optional<Flags> after;  // nullopt: removed from storage
};

class RecipeTransitionTest : public RecipesManagerTest, public ::testing::WithParamInterface<TransitionCase> {};

// The neighbours have a different key order and spacing and an unknown "extra" key. They must come
// back byte-identical, so untouched elements are not re-encoded.
TEST_P(RecipeTransitionTest, ChangesOnlyTheAddressedRecipe) {
    const auto& c = GetParam();
    const std::string neighbour = R"({"prompt":"keep me",  "id":7,"userPrompt":"x","extra":[1]})";
    store({neighbour, compactRecipe(42, c.before.favorite, c.before.isDeleted), neighbour});

    switch (c.op) {
        case Op::Delete: store_.deleteRecipe(42); break;
        case Op::FavoriteOn: store_.setRecipeFavorite(42, true); break;
        case Op::FavoriteOff: store_.setRecipeFavorite(42, false); break;
    }

    auto elements = stored();
    ASSERT_TRUE(elements);
    if (!c.after) {
        // The addressed recipe is removed and both neighbours remain in place.
        EXPECT_THAT(*elements, ElementsAre(neighbour, neighbour));
    } else {
        ASSERT_EQ(elements->size(), 3u);
        EXPECT_EQ((*elements)[0], neighbour);
        // A changed recipe is re-encoded in the compact form.
        EXPECT_EQ((*elements)[1], compactRecipe(42, c.after->favorite, c.after->isDeleted));
        EXPECT_EQ((*elements)[2], neighbour);
    }
    EXPECT_TRUE(console_.lines().empty());
}

// The four flag combinations a stored recipe can have.
constexpr Flags generated{false, false}, favourite{true, false}, deletedFavourite{true, true}, deletedOnly{false, true};

// One rule fits every row: the addressed recipe is removed when the change would leave it deleted
// but not a favourite. For example, Delete of Favourite gives {true, true} and is kept, while
// FavoriteOff of DeletedFavourite gives {false, true} and is removed.
INSTANTIATE_TEST_SUITE_P(
    AllStates, RecipeTransitionTest,
    ::testing::Values(TransitionCase{Op::Delete, generated, std::nullopt},
                      TransitionCase{Op::Delete, favourite, deletedFavourite},
                      TransitionCase{Op::Delete, deletedFavourite, deletedFavourite},
                      TransitionCase{Op::Delete, deletedOnly, std::nullopt},
                      TransitionCase{Op::FavoriteOn, generated, favourite},
                      TransitionCase{Op::FavoriteOn, favourite, favourite},
                      TransitionCase{Op::FavoriteOn, deletedFavourite, deletedFavourite},
                      TransitionCase{Op::FavoriteOn, deletedOnly, deletedFavourite},
                      TransitionCase{Op::FavoriteOff, generated, generated},
                      TransitionCase{Op::FavoriteOff, favourite, generated},
                      TransitionCase{Op::FavoriteOff, deletedFavourite, std::nullopt},
                      TransitionCase{Op::FavoriteOff, deletedOnly, std::nullopt}),
    pravix::test::namedBy([](const TransitionCase& c) {
        const char* op = c.op == Op::Delete ? "Delete" : c.op == Op::FavoriteOn ? "FavoriteOn" : "FavoriteOff";
        // Any state that is not one of the first three is named DeletedFavourite.
        const char* state = c.before == generated  ? "Generated"
                            : c.before == favourite ? "Favourite"
                            : c.before == deletedOnly ? "Deleted"
                                                      : "DeletedFavourite";
        return std::string(op) + "Of" + state;
    }));

// Listing all: IDs 1, 2 and 5, with deleted ones left out. Listing favourites: IDs 2 and 3, since
// deleted favourites still appear there. ID 5 has no flags and counts as neither. "not json" and
// the string ID "6" are skipped.
TEST_F(RecipesManagerTest, ListingsFollowTheFlagsInStoredOrder) {
    store({compactRecipe(1, false, false), compactRecipe(2, true, false), compactRecipe(3, true, true),
           compactRecipe(4, false, true), R"({"id":5,"userPrompt":"u","prompt":"p"})", "not json",
           R"({"id":"6","userPrompt":"u","prompt":"p"})"});
    EXPECT_THAT(listedIds(false), ElementsAre(1, 2, 5));
    EXPECT_THAT(listedIds(true), ElementsAre(2, 3));
}

// The first add is stored compact, with "/" written as "\/" and absent optionals left out. After
// the first listing, which is pretty, later writes are pretty as well.
TEST_F(RecipesManagerTest, EncoderTurnsPrettyAtTheFirstListingAndStaysSo) {
    AiRecipesModal recipe;
    recipe.id = 9;
    recipe.userPrompt = "soup";
    recipe.prompt = "a/b";
    recipe.mealPreference = "dinner";
    store_.addRecipe(recipe);
    EXPECT_THAT(*stored(), ElementsAre(R"({"id":9,"userPrompt":"soup","prompt":"a\/b","mealPreference":"dinner",)"
                                       R"("favorite":false,"isDeleted":false})"));

    // Pretty form: two-space indent and " : " between key and value.
    EXPECT_EQ(store_.recipesJSON(false).value_or(""),
              "[\n  {\n    \"id\" : 9,\n    \"userPrompt\" : \"soup\",\n    \"prompt\" : \"a\\/b\",\n"
              "    \"mealPreference\" : \"dinner\",\n    \"favorite\" : false,\n    \"isDeleted\" : false\n  }\n]");

    recipe.id = 10;
    // mealPreference is cleared and response set, to show that absent optionals are left out and
    // present ones are written.
    recipe.mealPreference.reset();
    recipe.response = "r";
    store_.addRecipe(recipe);
    store_.setRecipeFavorite(9, true);
    auto elements = *stored();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1],
              "{\n  \"id\" : 10,\n  \"userPrompt\" : \"soup\",\n  \"prompt\" : \"a\\/b\",\n  \"response\" : \"r\",\n"
              "  \"favorite\" : false,\n  \"isDeleted\" : false\n}");
    // The favourite change re-encodes recipe 9 in the pretty form too.
    EXPECT_THAT(elements[0], ::testing::StartsWith("{\n  \"id\" : 9,"));
    EXPECT_THAT(elements[0], ::testing::HasSubstr("\"favorite\" : true"));
}

// Adding does not check for an existing ID and keeps the element "garbage". A recipe built with
// only its ID set is written with empty prompts and both flags false.
TEST_F(RecipesManagerTest, AddAppendsWithoutDuplicateTestAndKeepsUndecodableElements) {
    store({"garbage"});
    AiRecipesModal recipe;
    recipe.id = 1;
    store_.addRecipe(recipe);
    store_.addRecipe(recipe);
    const std::string element = R"({"id":1,"userPrompt":"","prompt":"","favorite":false,"isDeleted":false})";
    EXPECT_THAT(*stored(), ElementsAre("garbage", element, element));
}

TEST_F(RecipesManagerTest, ChangesTreatEveryRecordOfTheIdAndDropUndecodableOnes) {
    store({compactRecipe(5, false, false), "garbage", compactRecipe(5, true, false), compactRecipe(6, false, false)});
    // ID 5 has two records. The one that was not a favourite is removed, the favourite one becomes
    // deleted, and "garbage" is dropped by the rewrite.
    store_.deleteRecipe(5);
    EXPECT_THAT(*stored(), ElementsAre(compactRecipe(5, true, true), compactRecipe(6, false, false)));

    store({compactRecipe(5, false, false), compactRecipe(5, true, false)});
    // Both records of ID 5 get the flag.
    store_.setRecipeFavorite(5, true);
    EXPECT_THAT(*stored(), ElementsAre(compactRecipe(5, true, false), compactRecipe(5, true, false)));
}

TEST_F(RecipesManagerTest, UnknownIdRewritesTheArrayLessUndecodableElements) {
    // Its odd spacing and key order are kept, because the rewrite leaves undecodable elements out
    // but copies untouched decodable ones as they are. "{}" has no ID, so it is dropped.
    const std::string odd = R"({ "isDeleted":false, "prompt":"p", "userPrompt":"u", "id":3 })";
    store({odd, "{}", compactRecipe(4, true, false)});
    store_.setRecipeFavorite(99, false);
    EXPECT_THAT(*stored(), ElementsAre(odd, compactRecipe(4, true, false)));

    // An empty array stays an empty array after a change to an unknown ID; the key is not removed.
    store({});
    store_.deleteRecipe(99);
    EXPECT_THAT(stored(), ::testing::Optional(::testing::IsEmpty()));
}

TEST_F(RecipesManagerTest, AMissingResponseStaysMissingAfterAFavouriteChange) {
    // A null timePreference decodes as absent and is not written back. The missing response also
    // stays missing.
    store({R"({"id":1,"userPrompt":"u","prompt":"p","timePreference":null})"});
    store_.setRecipeFavorite(1, true);
    EXPECT_THAT(*stored(), ElementsAre(compactRecipe(1, true, false)));
}

// A value that is not an array of data values: changes write nothing, listings are empty, adding
// starts a new array.
class RecipesNotADataArrayTest : public RecipesManagerTest, public ::testing::WithParamInterface<PropertyList> {};

// The value under the key is left exactly as it was by both changes. Listings are the pretty empty
// array, and an add replaces the value with a one-element array.
TEST_P(RecipesNotADataArrayTest, IsTreatedAsNothingStored) {
    defaults_.set(GetParam(), "ai-recipes");
    store_.deleteRecipe(1);
    store_.setRecipeFavorite(1, true);
    EXPECT_EQ(defaults_.objectForKey("ai-recipes"), GetParam());

    std::string empty = *platform::foundation::JsonSerialization::data(
        platform::foundation::JsonValue::array(), {.prettyPrinted = true});
    EXPECT_EQ(store_.recipesJSON(false), empty);
    EXPECT_EQ(store_.recipesJSON(true), empty);

    AiRecipesModal recipe;
    recipe.id = 1;
    store_.addRecipe(recipe);
    EXPECT_EQ(stored()->size(), 1u);
}

// The three values: a text, a single data value that is not in an array, and an array mixing data
// and text.
INSTANTIATE_TEST_SUITE_P(Values, RecipesNotADataArrayTest,
                         ::testing::Values(PropertyList("[]"), PropertyList(bytes(compactRecipe(1, false, false))),
                                           PropertyList(PropertyList::Array{PropertyList(bytes("{}")),
                                                                            PropertyList("text")})),
                         pravix::test::namedBy([](const PropertyList& value) {
                             return value.stringIf() ? "Text" : value.dataIf() ? "Data" : "MixedArray";
                         }));

// Writes that would lose stored recipes keep the whole old value aside first, with one line.
struct KeptAsideCase {
    const char* name;
    PropertyList before;
    std::function<void(RecipesManager&)> write;
    std::vector<std::string> after;  // the elements under "ai-recipes" afterwards
};

// Lets the test framework print a case by its name instead of the bytes of its std::function.
void PrintTo(const KeptAsideCase& c, std::ostream* out) { *out << c.name; }

class RecipesKeptAsideTest : public RecipesManagerTest, public ::testing::WithParamInterface<KeptAsideCase> {};

TEST_P(RecipesKeptAsideTest, BeforeTheWriteThatWouldLoseThem) {
    const KeptAsideCase& c = GetParam();
    defaults_.set(c.before, "ai-recipes");
    // An earlier copy already sits at the base key, so this write's copy must take ".2".
    defaults_.set(PropertyList("an earlier copy"), "ai-recipes.unreadable");
    c.write(store_);

    EXPECT_THAT(*stored(), ::testing::ElementsAreArray(c.after));
    // The earlier copy kept aside stays; this one gets the next free key.
    EXPECT_EQ(defaults_.objectForKey("ai-recipes.unreadable"), PropertyList("an earlier copy"));
    // The whole previous value is kept, not just the elements that were lost.
    EXPECT_EQ(defaults_.objectForKey("ai-recipes.unreadable.2"), c.before);
    EXPECT_THAT(console_.lines(), ElementsAre("Stored recipes could not be read; kept them under ai-recipes.unreadable.2"));

    // Once kept, the next change loses nothing more and says nothing.
    console_.clear();
    // The value under the key no longer holds anything lossy, so this change keeps no further copy
    // and prints nothing.
    store_.setRecipeFavorite(99, false);
    EXPECT_FALSE(defaults_.objectForKey("ai-recipes.unreadable.3"));
    EXPECT_TRUE(console_.lines().empty());
}

AiRecipesModal recipeNumbered(std::int64_t id) {
    AiRecipesModal recipe;
    recipe.id = id;
    recipe.userPrompt = "u";
    recipe.prompt = "p";
    return recipe;
}

// The lossy values: an array with a text element, a plain text, a data element "[null]" that does
// not decode as a recipe, and a record whose ID is a string.
INSTANTIATE_TEST_SUITE_P(
    Writes, RecipesKeptAsideTest,
    ::testing::Values(
        KeptAsideCase{"AddOverAnArrayWithAnElementThatIsNoData",
                      PropertyList(PropertyList::Array{PropertyList(bytes(compactRecipe(1, true, false))),
                                                       PropertyList("text")}),
                      [](RecipesManager& store) { store.addRecipe(recipeNumbered(2)); },
                      {compactRecipe(2, false, false)}},
        KeptAsideCase{"AddOverAText", PropertyList("[]"),
                      [](RecipesManager& store) { store.addRecipe(recipeNumbered(2)); },
                      {compactRecipe(2, false, false)}},
        KeptAsideCase{"DeleteDroppingAnElementThatDoesNotDecode",
                      PropertyList(PropertyList::Array{PropertyList(bytes(compactRecipe(1, false, false))),
                                                       PropertyList(bytes("[null]")),
                                                       PropertyList(bytes(compactRecipe(2, false, false)))}),
                      [](RecipesManager& store) { store.deleteRecipe(1); },
                      {compactRecipe(2, false, false)}},
        KeptAsideCase{"FavouriteChangeDroppingAnElementThatDoesNotDecode",
                      PropertyList(PropertyList::Array{PropertyList(bytes("{\"id\":\"1\"}")),
                                                       PropertyList(bytes(compactRecipe(2, false, false)))}),
                      [](RecipesManager& store) { store.setRecipeFavorite(2, true); },
                      {compactRecipe(2, true, false)}}),
    [](const ::testing::TestParamInfo<KeptAsideCase>& param) { return std::string(param.param.name); });

// With no key at all, changes create none, and the pretty empty array prints as "[\n\n]".
TEST_F(RecipesManagerTest, NothingStoredListsAnEmptyArrayAndChangesWriteNothing) {
    store_.deleteRecipe(1);
    store_.setRecipeFavorite(1, false);
    EXPECT_FALSE(defaults_.objectForKey("ai-recipes"));
    EXPECT_EQ(store_.recipesJSON(true), "[\n\n]");
}

// The prompt holds a byte the encoder cannot write. Encoding fails, the error line is printed and
// nothing is stored.
TEST_F(RecipesManagerTest, AddThatCannotEncodePrintsAndWritesNothing) {
    AiRecipesModal recipe;
    recipe.prompt = "bad\xfe";
    store_.addRecipe(recipe);
    EXPECT_FALSE(defaults_.objectForKey("ai-recipes"));
    EXPECT_THAT(console_.lines(),
                ElementsAre("Failed to encode AiRecipesModal: The data couldn\u2019t be written because it isn\u2019t "
                            "in the correct format."));
}

struct DecodeCase {
    const char* json;
    bool ok;
};

class AiRecipesModalDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AiRecipesModalDecodeTest, FollowsTheRecordRules) {
    EXPECT_EQ(JsonDecoder().decode<AiRecipesModal>(std::string_view(GetParam().json)).ok(), GetParam().ok)
        << GetParam().json;
}

// The rules shown by the cases: ID is required and must be an integer within the signed 64-bit
// range. The minimum is accepted; one past the maximum, a fraction, a string or null is refused.
// userPrompt is required, and unknown keys are ignored. Optionals may be null but not of the wrong
// type. A top-level array or an empty text is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, AiRecipesModalDecodeTest,
    ::testing::Values(DecodeCase{R"({"id":1,"userPrompt":"u","prompt":"p"})", true},
                      DecodeCase{R"({"id":-9223372036854775808,"userPrompt":"u","prompt":"p","x":{}})", true},
                      DecodeCase{R"({"id":1,"userPrompt":"u","prompt":"p","favorite":null,"response":null})", true},
                      DecodeCase{R"({"userPrompt":"u","prompt":"p"})", false},
                      DecodeCase{R"({"id":null,"userPrompt":"u","prompt":"p"})", false},
                      DecodeCase{R"({"id":"1","userPrompt":"u","prompt":"p"})", false},
                      DecodeCase{R"({"id":9223372036854775808,"userPrompt":"u","prompt":"p"})", false},
                      DecodeCase{R"({"id":1.5,"userPrompt":"u","prompt":"p"})", false},
                      DecodeCase{R"({"id":1,"prompt":"p"})", false},
                      DecodeCase{R"({"id":1,"userPrompt":"u","prompt":"p","favorite":1})", false},
                      DecodeCase{R"({"id":1,"userPrompt":"u","prompt":"p","timePreference":5})", false},
                      DecodeCase{R"([{"id":1,"userPrompt":"u","prompt":"p"}])", false}, DecodeCase{"", false}),
    pravix::test::numberedBy(
        [](const DecodeCase& c) { return std::string(c.ok ? "decodes " : "refuses ") + c.json; }));

// Texts are quoted with inner quotes escaped. Set optionals print as Optional(...) and unset ones
// as nil, and booleans print as true or false.
TEST(AiRecipesModalTest, DescriptionQuotesTextsAndShowsOptionals) {
    AiRecipesModal recipe;
    recipe.id = -3;
    recipe.userPrompt = "say \"hi\"";
    recipe.prompt = "p";
    recipe.timePreference = "10 min";
    recipe.favorite = true;
    EXPECT_EQ(recipe.description(),
              "AiRecipesModal(id: -3, userPrompt: \"say \\\"hi\\\"\", prompt: \"p\", timePreference: "
              "Optional(\"10 min\"), mealPreference: nil, response: nil, favorite: true, isDeleted: false)");
}

}  // namespace
}  // namespace pravix
