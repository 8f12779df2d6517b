// Percent-encoding: strict decoding gives UTF-8 or nothing; text without escapes decodes to
// itself; and whatever decodes survives an encode/decode round trip with each of the URL
// character sets, whose encodings hold only allowed characters and upper-case escapes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/Utf8.h"
#include "fuzz/FuzzProperty.h"

using namespace platform::foundation;

namespace {

// Every byte must be in the set, or be a "%" outside it followed by two digits or A–F; lower-case
// escapes such as "%2f" fail.
bool onlyAllowedOrEscapes(const std::string& text, const CharacterSet& allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '%' && !allowed.contains(byte)) {
            // Fewer than two bytes remain after the "%".
            if (i + 2 >= text.size()) return false;
            for (std::size_t k = i + 1; k <= i + 2; ++k) {
                const char c = text[k];
                if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
            }
            i += 2;
        } else if (!allowed.contains(byte)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = isValidUtf8(text);
    const auto decoded = removingPercentEncoding(text);
    // Without any "%", strict decoding succeeds exactly for valid UTF-8 and returns the text
    // unchanged.
    if (text.find('%') == std::string_view::npos) {
        FUZZ_REQUIRE(decoded.has_value() == utf8);
        FUZZ_REQUIRE(!decoded || *decoded == text);
    }
    if (!decoded) {
        return 0;
    }
    FUZZ_REQUIRE(isValidUtf8(*decoded));
    for (const CharacterSet* allowed : {&CharacterSet::urlQueryAllowed(), &CharacterSet::urlPathAllowed(),
                                        &CharacterSet::urlFragmentAllowed()}) {
        const auto encoded = addingPercentEncoding(*decoded, *allowed);
        FUZZ_REQUIRE(encoded.has_value());
        FUZZ_REQUIRE(onlyAllowedOrEscapes(*encoded, *allowed));
        // Both sides are optionals: the round trip must succeed and give back the same decoded
        // text.
        FUZZ_REQUIRE(removingPercentEncoding(*encoded) == decoded);
    }
    return 0;
}
