/*
 * Tests the PropertyList value and its binary form. Typed reads return a value only for their own
 * kind, except that asInteger takes whole doubles in range and asDouble takes integers. Equality
 * also compares kinds. PropertyListBinary must give back an equal tree after encode and decode,
 * and decode must refuse damaged input and fill in a non-empty error text.
 */
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListBinary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using platform::foundation::PropertyList;
using platform::foundation::PropertyListBinary;

// Builds a tree of edge values: an empty dictionary key, both int64 limits, a very large double,
// empty array and data values, a key that is not ASCII and a 3000-character string.
PropertyList sampleTree() {
    PropertyList::Dictionary inner{{"", PropertyList("empty key")},
                                   {"flag", PropertyList(false)},
                                   {"bytes", PropertyList(PropertyList::Data{0x00, 0xFF, 0x7F})}};
    PropertyList::Array items{PropertyList("text with \0 inside"), PropertyList(std::numeric_limits<std::int64_t>::min()),
                              PropertyList(std::numeric_limits<std::int64_t>::max()), PropertyList(-0.5),
                              PropertyList(1e308), PropertyList(PropertyList::Array{}), PropertyList(inner)};
    return PropertyList(PropertyList::Dictionary{{"items", PropertyList(items)},
                                                 {"ключ 🔑", PropertyList(std::string(3000, 'x'))},
                                                 {"data", PropertyList(PropertyList::Data{})}});
}

TEST(PropertyListTest, IntegerReadAcceptsIntegersAndWholeDoublesOnly) {
    struct Case {
        PropertyList value;
        std::optional<std::int64_t> integer;
    };
    // -2^63 is exactly the int64 minimum so it converts, while 2^63 is one past the maximum;
    // bools, strings and data never convert.
    const Case cases[] = {
        {PropertyList(42), 42},
        {PropertyList(-7LL), -7},
        {PropertyList(3.0), 3},
        {PropertyList(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
        {PropertyList(9223372036854775808.0), std::nullopt},  // 2^63 is out of range
        {PropertyList(3.5), std::nullopt},
        {PropertyList(std::nan("")), std::nullopt},
        {PropertyList(true), std::nullopt},
        {PropertyList("3"), std::nullopt},
        {PropertyList(PropertyList::Data{3}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInteger(), c.integer) << static_cast<int>(c.value.kind());
    }
}

TEST(PropertyListTest, TypedReadsAnswerOnlyForTheirKind) {
    PropertyList text("hello");
    EXPECT_EQ(text.asString(), "hello");
    EXPECT_FALSE(text.asData());
    EXPECT_FALSE(text.asBool());
    EXPECT_FALSE(text.asDouble());

    PropertyList flag(true);
    EXPECT_EQ(flag.asBool(), true);
    EXPECT_FALSE(flag.asString());

    EXPECT_EQ(PropertyList(2).asDouble(), 2.0);
    EXPECT_NE(PropertyList(1), PropertyList(1.0));  // kinds differ
    EXPECT_FALSE(PropertyList(PropertyList::Dictionary{}).asArray());
    EXPECT_TRUE(PropertyList(PropertyList::Dictionary{}).asDictionary());
}

TEST(PropertyListTest, ArrayOfDataValuesNeedsEveryElementToBeData) {
    using Data = PropertyList::Data;
    // An empty array gives an empty vector rather than nullopt, and one element that is not data
    // makes the whole read fail. A data value that is not in an array fails too.
    EXPECT_EQ(PropertyList(PropertyList::Array{}).asDataArray(), std::vector<Data>{});
    EXPECT_EQ(PropertyList(PropertyList::Array{PropertyList(Data{1}), PropertyList(Data{})}).asDataArray(),
              (std::vector<Data>{Data{1}, Data{}}));
    EXPECT_FALSE(PropertyList(PropertyList::Array{PropertyList(Data{1}), PropertyList("{}")}).asDataArray());
    EXPECT_FALSE(PropertyList(Data{1}).asDataArray());
}

TEST(PropertyListBinaryTest, RoundTripsEveryKindExactly) {
    PropertyList tree = sampleTree();
    std::string bytes = PropertyListBinary::encode(tree);
    // The fixed 20 bytes below are 9 for the array tag and its count, 9 for the integer and 2 for
    // the bool.
    EXPECT_EQ(PropertyListBinary::decode(bytes), tree);
    // The form is stable: a known value encodes to known bytes.
    EXPECT_EQ(PropertyListBinary::encode(PropertyList(PropertyList::Array{PropertyList(1), PropertyList(true)})),
              std::string("a\x02\0\0\0\0\0\0\0i\x01\0\0\0\0\0\0\0b\x01", 20));
}

TEST(PropertyListBinaryTest, RejectsDamagedBytesWithAReason) {
    std::string deep;
    // The loop writes maxDepth + 2 nested one-element array headers and then an integer leaf, so
    // the nesting exceeds the depth limit.
    for (int i = 0; i <= PropertyListBinary::maxDepth + 1; ++i) {
        deep += std::string("a\x01\0\0\0\0\0\0\0", 9);
    }
    deep += std::string("i\0\0\0\0\0\0\0\0", 9);
    // Besides the commented cases, empty input and an unknown tag must fail.
    const std::string cases[] = {
        "",
        "x",
        std::string("s\x05\0\0\0\0\0\0\0abc", 12),           // length past the end
        std::string("i\x01\0\0", 4),                          // short integer
        std::string("b\x02", 2),                              // bool that is not 0/1
        std::string("b\x01\x00", 3),                          // trailing byte
        std::string("a\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9),  // huge count
        std::string("m\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0kb\x01\x01\0\0\0\0\0\0\0kb\x00", 31),  // repeated key
        deep,
    };
    for (const std::string& bytes : cases) {
        std::string error;
        // The case is told apart by its byte count, since the bytes themselves do not print well.
        EXPECT_FALSE(PropertyListBinary::decode(bytes, &error)) << bytes.size();
        EXPECT_FALSE(error.empty()) << bytes.size();
    }
}

}  // namespace
