// The byte form in which user defaults keep values: whatever decodes encodes again to bytes of the
// same length that decode to the same value (only the order of dictionary keys may differ, and
// the encoder's order is then stable); a value cut short never decodes; a failure always says
// why; and every value built from the input, nested as deep as any reader takes and past it, that
// encodes survives decode unchanged: what can be written can be read back.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "fuzz/FuzzProperty.h"

using platform::foundation::PropertyList;
using platform::foundation::PropertyListBinary;

namespace {

// Far past the deepest nesting any reader of the app takes (user defaults, JSON), yet cheap to
// build and to tear down again.
constexpr int deepestChain = 2'000;

// Containers on the deepest path.
int nesting(const PropertyList& value) {
    int deepest = 0;
    if (const auto* items = value.arrayIf()) {
        for (const auto& item : *items) deepest = std::max(deepest, nesting(item));
        return deepest + 1;
    }
    if (const auto* entries = value.dictionaryIf()) {
        for (const auto& entry : *entries) deepest = std::max(deepest, nesting(entry.second));
        return deepest + 1;
    }
    return 0;
}

PropertyList built(FuzzedDataProvider& input, int depth) {
    const int kind = input.ConsumeIntegralInRange<int>(0, depth < 4 ? 7 : 4);
    switch (kind) {
    case 0:
        return PropertyList(input.ConsumeRandomLengthString(40));
    case 1:
        return PropertyList(input.ConsumeIntegral<std::int64_t>());
    case 2:
        // Any bit pattern, NaNs and infinities included.
        return PropertyList(std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>()));
    case 3:
        return PropertyList(input.ConsumeBool());
    case 4: {
        const std::string bytes = input.ConsumeRandomLengthString(40);
        return PropertyList(PropertyList::Data(bytes.begin(), bytes.end()));
    }
    case 5: {
        PropertyList::Array items;
        const int count = input.ConsumeIntegralInRange<int>(0, 4);
        for (int i = 0; i < count; ++i) items.push_back(built(input, depth + 1));
        return PropertyList(std::move(items));
    }
    case 7: {
        // A chain of single-item containers down to a small value, to the depth limits and past
        // them; moved in, never copied.
        const int levels = input.ConsumeIntegralInRange<int>(1, deepestChain);
        PropertyList value = built(input, 4);
        for (int i = 0; i < levels; ++i) {
            if (input.ConsumeBool()) {
                PropertyList::Array items;
                items.push_back(std::move(value));
                value = PropertyList(std::move(items));
            } else {
                PropertyList::Dictionary entries;
                entries.emplace(input.ConsumeRandomLengthString(4), std::move(value));
                value = PropertyList(std::move(entries));
            }
        }
        return value;
    }
    default: {
        PropertyList::Dictionary entries;
        const int count = input.ConsumeIntegralInRange<int>(0, 4);
        for (int i = 0; i < count; ++i) {
            std::string key = input.ConsumeRandomLengthString(12);
            entries.insert_or_assign(std::move(key), built(input, depth + 1));
        }
        return PropertyList(std::move(entries));
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto decoded = PropertyListBinary::decode(bytes, &error);
    if (decoded) {
        const std::string encoded = PropertyListBinary::encode(*decoded);
        FUZZ_REQUIRE(encoded.size() == bytes.size());
        const auto again = PropertyListBinary::decode(encoded);
        FUZZ_REQUIRE(again.has_value());
        // Compared as bytes: a NaN is not equal to itself, its bits are.
        FUZZ_REQUIRE(PropertyListBinary::encode(*again) == encoded);
        // A store file cut short (a torn write) is refused, never read as a smaller value.
        FUZZ_REQUIRE(!PropertyListBinary::decode(bytes.substr(0, size / 2)).has_value());
        FUZZ_REQUIRE(!PropertyListBinary::decode(bytes.substr(0, size - 1)).has_value());
    } else {
        FUZZ_REQUIRE(!error.empty());
    }

    FuzzedDataProvider input(data, size);
    const PropertyList value = built(input, 0);
    const std::string encoded = PropertyListBinary::encode(value);
    const auto back = PropertyListBinary::decode(encoded);
    // Within the depth every store keeps, a value reads back; past it, it is refused, never misread.
    FUZZ_REQUIRE(back.has_value() == (nesting(value) <= platform::foundation::maxNestingDepth));
    if (!back) return 0;
    FUZZ_REQUIRE(PropertyListBinary::encode(*back) == encoded);
    FUZZ_REQUIRE(back->kind() == value.kind());
    return 0;
}
