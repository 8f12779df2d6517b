// URL parsing: resolution and every accessor never crash; a parsed URL's text parses again to the
// same URL (parsing is idempotent); its components put back together parse to the same parts; and
// the query items read back the same after they are written into a query.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLComponents.h"
#include "fuzz/FuzzProperty.h"

using namespace platform::foundation;

namespace {

void checkComponents(const URL& url) {
    auto components = URLComponents::fromURL(url, true);
    FUZZ_REQUIRE(components.has_value());
    FUZZ_REQUIRE(components->scheme() == url.scheme());
    FUZZ_REQUIRE(components->percentEncodedQuery() == url.query());
    FUZZ_REQUIRE(components->percentEncodedFragment() == url.fragment());

    const std::string text = components->string();
    const auto reparsed = URLComponents::fromString(text);
    FUZZ_REQUIRE(reparsed.has_value());
    FUZZ_REQUIRE(reparsed->string() == text);
    FUZZ_REQUIRE(reparsed->percentEncodedHost() == components->percentEncodedHost());
    FUZZ_REQUIRE(reparsed->port() == components->port());
    FUZZ_REQUIRE(reparsed->percentEncodedPath() == components->percentEncodedPath());
    FUZZ_REQUIRE(reparsed->percentEncodedQuery() == components->percentEncodedQuery());
    FUZZ_REQUIRE(reparsed->percentEncodedFragment() == components->percentEncodedFragment());
    FUZZ_REQUIRE(components->url().has_value());

    if (auto items = components->queryItems()) {
        components->setQueryItems(items);
        FUZZ_REQUIRE(components->queryItems() == items);
        FUZZ_REQUIRE(components->url().has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const URL base = *URL::fromString("file:///opt/app/Resources/Pages/home.html?x=1");

    if (auto own = URL::fromString(text)) {
        const auto again = URL::fromString(own->absoluteString());
        FUZZ_REQUIRE(again.has_value());
        FUZZ_REQUIRE(again->absoluteString() == own->absoluteString());
        FUZZ_REQUIRE(again->path() == own->path());
        FUZZ_REQUIRE(again->host() == own->host());
        FUZZ_REQUIRE(again->port() == own->port());
        checkComponents(*own);
    }

    auto url = URL::fromString(text, base);
    if (!url) {
        return 0;
    }
    // Resolved against an absolute base, the result is absolute and stands on its own.
    FUZZ_REQUIRE(url->scheme().has_value());
    const auto alone = URL::fromString(url->absoluteString());
    FUZZ_REQUIRE(alone.has_value());
    FUZZ_REQUIRE(alone->absoluteString() == url->absoluteString());
    FUZZ_REQUIRE(URL::fromString(url->absoluteString(), base)->absoluteString() == url->absoluteString());
    (void)url->pathComponents();
    (void)url->lastPathComponent();
    (void)url->isFileURL();
    (void)url->description();
    checkComponents(*url);
    return 0;
}
