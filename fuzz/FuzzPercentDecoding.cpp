// Strict percent-decoding never crashes, and whatever it accepts survives a full encode/decode
// round trip unchanged.
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace platform::foundation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = removingPercentEncoding(text);
    if (!decoded) {
        return 0;
    }
    if (!isValidUtf8(*decoded)) {
        std::abort();
    }
    auto encoded = addingPercentEncoding(*decoded, CharacterSet::urlQueryAllowed());
    if (!encoded || removingPercentEncoding(*encoded) != decoded) {
        std::abort();
    }
    return 0;
}
