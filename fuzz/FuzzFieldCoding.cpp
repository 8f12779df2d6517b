// The stored form of a document's fields: a document that encodes decodes back to exactly itself;
// a storable document (texts UTF-8 without NUL, finite numbers, no bytes, field names non-empty)
// nested within the stores' depth limit always encodes, and one that is not is refused with a
// reason; any stored text decodes without a crash, and what it decodes to says exactly what the
// text says (every number kept exactly, or the text refused).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "Platform/Firebase/FieldCoding.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "Platform/Foundation/Utf8.h"
#include "fuzz/FuzzProperty.h"

using platform::firebase::DocumentData;
using platform::foundation::PropertyList;
namespace fieldCoding = platform::firebase::fieldCoding;

namespace {

// Far past every depth limit of the stores, yet cheap to build and to tear down again.
constexpr int deepestChain = 1'000;
// The depth every store keeps: what nests no deeper must always be storable.
constexpr int keptDepth = platform::foundation::PropertyListBinary::maxDepth;

struct Built {
    PropertyList value;
    bool storable = true;
    int depth = 0;  // containers on the deepest path
};

bool storableText(const std::string& text) {
    return text.find('\0') == std::string::npos && platform::foundation::isValidUtf8(text);
}

Built built(FuzzedDataProvider& input, int level);

Built container(FuzzedDataProvider& input, int level, bool dictionary) {
    Built result{PropertyList(PropertyList::Array{}), true, 1};
    PropertyList::Array items;
    PropertyList::Dictionary entries;
    const int count = input.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < count; ++i) {
        Built item = built(input, level + 1);
        result.storable = result.storable && item.storable;
        result.depth = std::max(result.depth, item.depth + 1);
        if (dictionary) {
            std::string name = input.ConsumeRandomLengthString(12);
            result.storable = result.storable && !name.empty() && storableText(name);
            entries.insert_or_assign(std::move(name), std::move(item.value));
        } else {
            items.push_back(std::move(item.value));
        }
    }
    result.value = dictionary ? PropertyList(std::move(entries)) : PropertyList(std::move(items));
    return result;
}

Built built(FuzzedDataProvider& input, int level) {
    switch (input.ConsumeIntegralInRange<int>(0, level < 4 ? 8 : 5)) {
    case 0: {
        std::string text = input.ConsumeRandomLengthString(40);
        const bool storable = storableText(text);
        return {PropertyList(std::move(text)), storable, 0};
    }
    case 1:
        return {PropertyList(input.ConsumeIntegral<std::int64_t>()), true, 0};
    case 2: {
        const double number = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
        return {PropertyList(number), std::isfinite(number), 0};
    }
    case 3:
        return {PropertyList(input.ConsumeBool()), true, 0};
    case 4: {
        const std::string bytes = input.ConsumeRandomLengthString(8);
        return {PropertyList(PropertyList::Data(bytes.begin(), bytes.end())), false, 0};
    }
    case 5:
        return {PropertyList(static_cast<std::int64_t>(input.ConsumeIntegralInRange<int>(-2, 2))), true, 0};
    case 6:
        return container(input, level, false);
    case 7:
        return container(input, level, true);
    default: {
        // A chain of single-item containers, to the depth limits and past them.
        const int levels = input.ConsumeIntegralInRange<int>(1, deepestChain);
        Built inner = built(input, 4);
        for (int i = 0; i < levels; ++i) {
            // Moved in, never copied: a list of initial items would copy the whole chain each time.
            if (input.ConsumeBool()) {
                PropertyList::Array items;
                items.push_back(std::move(inner.value));
                inner.value = PropertyList(std::move(items));
            } else {
                PropertyList::Dictionary entries;
                entries.emplace("d", std::move(inner.value));
                inner.value = PropertyList(std::move(entries));
            }
        }
        inner.depth += levels;
        return inner;
    }
    }
}

void documentsRoundTrip(FuzzedDataProvider& input) {
    Built document = container(input, 0, true);
    const DocumentData& data = *document.value.dictionaryIf();
    const auto encoded = fieldCoding::encode(data);
    if (const auto* text = std::get_if<std::string>(&encoded)) {
        const auto back = fieldCoding::decode(*text);
        FUZZ_REQUIRE(back.has_value());
        FUZZ_REQUIRE(*back == data);
        return;
    }
    FUZZ_REQUIRE(!std::get<platform::firebase::FirestoreError>(encoded).message.empty());
    FUZZ_REQUIRE(!document.storable || document.depth >= keptDepth);
}

void storedTextsDecodeToWhatTheySay(const std::string& text) {
    (void)fieldCoding::comparableEntries(text);
    const auto decoded = fieldCoding::decode(text);
    if (!decoded) return;
    const auto encoded = fieldCoding::encode(*decoded);
    const auto* again = std::get_if<std::string>(&encoded);
    if (again == nullptr) return;  // a text with NUL characters, say, decodes but is not written again
    // Compared as JSON values: numbers by value, whatever their written form.
    FUZZ_REQUIRE(nlohmann::json::parse(*again) == nlohmann::json::parse(text));
    FUZZ_REQUIRE(fieldCoding::decode(*again) == decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        documentsRoundTrip(input);
    } else {
        storedTextsDecodeToWhatTheySay(input.ConsumeRemainingBytesAsString());
    }
    return 0;
}
