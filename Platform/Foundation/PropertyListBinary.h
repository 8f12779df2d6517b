#pragma once

#include "Platform/Foundation/NestingLimit.h"
#include "Platform/Foundation/PropertyList.h"

#include <optional>
#include <string>

namespace platform::foundation {

// The stable byte form in which user defaults keep a value:
//   value  := tag payload
//   's' u64 length, UTF-8 bytes     'i' int64      'd' IEEE-754 binary64     'b' one byte 0/1
//   'D' u64 length, bytes           'a' u64 count, values     'm' u64 count, (u64 length, key bytes, value)*
// All numbers are little-endian. Decoding is strict: unknown tags, lengths past the end, trailing
// bytes, bool bytes other than 0/1 and arrays and dictionaries nested deeper than maxDepth are
// errors. The limit is the one JSON the app reads is held to, so that every value read from
// outside can be kept, and everything kept read back.
class PropertyListBinary {
public:
    static constexpr int maxDepth = maxNestingDepth;

    // Whether `value` nests arrays and dictionaries at most maxDepth deep: what can be written
    // is exactly what decode reads back. Looks no deeper than the limit.
    static bool withinDepthLimit(const PropertyList& value);

    static std::string encode(const PropertyList& value);
    // The same bytes in place of what `out` held; its storage is reused.
    static void encode(const PropertyList& value, std::string& out);
    // The error text says what is wrong and where.
    static std::optional<PropertyList> decode(const std::string& bytes, std::string* error = nullptr);
};

}  // namespace platform::foundation
