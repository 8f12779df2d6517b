// JSON text: parsing and record decoding of hostile text never crash; every value that parses
// prints (compact, pretty or with sorted keys) to text that parses back to the same value, and
// printing that value again gives the same text (after that one round: a negative zero prints as
// "-0", which reads back as the integer 0); and a record that decodes encodes to JSON that decodes
// to the same record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "fuzz/FuzzProperty.h"

using namespace platform::foundation;

namespace {

struct Sample {
    std::int64_t id = 0;
    std::string text;
    std::optional<std::string> note;
    bool flag = false;
    std::vector<double> numbers;

    void decode(JsonReader& reader) {
        reader.required("id", id);
        reader.required("text", text);
        reader.optional("note", note);
        reader.withDefault("flag", flag, false);
        reader.withDefault("numbers", numbers, {});
    }

    void encode(JsonWriter& writer) const {
        writer.field("id", id);
        writer.field("text", text);
        writer.field("note", note);
        writer.field("flag", flag);
        writer.field("numbers", numbers);
    }

    friend bool operator==(const Sample&, const Sample&) = default;
};

// The same JSON value, with objects compared as sets of members.
bool sameValue(const JsonValue& a, const JsonValue& b) {
    return nlohmann::json(a) == nlohmann::json(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto samples = JsonDecoder().decode<std::vector<Sample>>(text)) {
        const auto encoded = JsonEncoder().encode(*samples);
        FUZZ_REQUIRE(encoded.ok());
        const auto again = JsonDecoder().decode<std::vector<Sample>>(*encoded);
        FUZZ_REQUIRE(again.ok());
        FUZZ_REQUIRE(*again == *samples);
    }

    auto value = JsonSerialization::jsonObject(text, {.fragmentsAllowed = true});
    if (!value) {
        return 0;
    }
    for (const JsonWritingOptions options : {JsonWritingOptions{}, JsonWritingOptions{.prettyPrinted = true},
                                             JsonWritingOptions{.sortedKeys = true, .withoutEscapingSlashes = true}}) {
        auto printed = JsonSerialization::data(*value, options);
        FUZZ_REQUIRE(printed.ok());
        auto again = JsonSerialization::jsonObject(*printed, {.fragmentsAllowed = true});
        FUZZ_REQUIRE(again.ok());
        FUZZ_REQUIRE(options.sortedKeys ? sameValue(*again, *value) : *again == *value);
        // Printing is stable: the value read back prints to text that reads back to the same text.
        const auto reprinted = JsonSerialization::data(*again, options);
        FUZZ_REQUIRE(reprinted.ok());
        const auto third = JsonSerialization::jsonObject(*reprinted, {.fragmentsAllowed = true});
        FUZZ_REQUIRE(third.ok());
        const auto thirdText = JsonSerialization::data(*third, options);
        FUZZ_REQUIRE(thirdText.ok() && *thirdText == *reprinted);
    }
    return 0;
}
