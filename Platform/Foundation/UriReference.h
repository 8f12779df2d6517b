#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// The five parts of a URI reference as written (RFC 3986, section 3), shared by URL and
// URLComponents. Not part of the public interface: use URL or URLComponents.
struct UriReference {
    std::optional<std::string> scheme;
    // Present when the text has "//" after the scheme (it may be empty: "file:///x").
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Strict parse: nothing outside the RFC 3986 grammar (see URL.h for the list).
    static std::optional<UriReference> parse(std::string_view text);
    // RFC 3986 section 5.2.2 (strict): `reference` resolved against `base`.
    static UriReference resolve(const UriReference& base, const UriReference& reference);
    // Dot segments removed (section 5.2.4).
    static std::string removeDotSegments(std::string_view path);

    // Section 5.3.
    std::string toString() const;
};

// The authority split into its parts; empty when it does not follow the grammar.
struct UriAuthority {
    std::optional<std::string> userInfo;
    std::string host;
    std::optional<int> port;

    static std::optional<UriAuthority> parse(std::string_view authority);
};

}  // namespace platform::foundation
