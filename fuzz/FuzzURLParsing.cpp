// URL parsing, resolution and component access never crash, and a resolved URL always parses
// again on its own.
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLComponents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace platform::foundation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const URL base = *URL::fromString("file:///opt/app/Resources/Pages/home.html?x=1");
    auto url = URL::fromString(text, base);
    if (!url) {
        return 0;
    }
    if (!URL::fromString(url->absoluteString())) {
        std::abort();
    }
    (void)url->path();
    (void)url->pathComponents();
    (void)url->host();
    (void)url->port();
    auto components = URLComponents::fromURL(*url, true);
    if (!components) {
        std::abort();
    }
    (void)components->queryItems();
    return 0;
}
