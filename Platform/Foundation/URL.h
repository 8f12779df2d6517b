#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// A URL reference (RFC 3986), absolute or relative to a base URL, kept as the text it was made
// from: nothing is normalised, escapes stay as written.
//
// Leniency, decided once: parsing is strict, like the platform before it began to repair text.
// A text fails to parse when it is empty or holds a character outside the URL grammar: space or
// another control character, any byte outside ASCII, one of " < > \ ^ ` { | }, a second "#",
// "[" or "]" outside the host, a "%" not followed by two hexadecimal digits, a port that is not a
// number up to 65535, or a ":" before the first "/" after text that is no scheme (a scheme starts
// with a letter, then letters, digits, "+", "-", "."). Callers percent-encode text before they
// make a URL of it.
//
// Relative references ("?query", "#fragment", "page.html", "../x", "//host/p") parse on their
// own, and resolve against a base with the RFC 3986 rules (dot segments removed). An absolute
// text ignores the base. Every accessor below answers for the resolved URL.
class URL {
public:
    // URL(string:)
    static std::optional<URL> fromString(std::string_view text);
    // URL(string:relativeTo:)
    static std::optional<URL> fromString(std::string_view text, const URL& base);
    // A file URL for a local path: made absolute against the current folder, each path character
    // outside the URL-path-allowed set percent-encoded, "/" appended when `isDirectory`.
    static URL fileURLWithPath(const std::filesystem::path& path, bool isDirectory = false);

    // The text as given.
    const std::string& relativeString() const { return relative_; }
    // The resolved text; equals relativeString() when there is no base.
    const std::string& absoluteString() const { return absolute_; }
    // The resolved URL without its base.
    URL absoluteURL() const;
    // The base, when one was given to a relative text.
    std::optional<URL> baseURL() const;
    // How the platform prints a URL: the text, or "<relative> -- <base absolute text>" with a base.
    std::string description() const;

    // Components of the resolved URL. scheme as written; host percent-decoded; query and fragment
    // as written (still percent-encoded), empty when the text has no "?" or "#".
    std::optional<std::string> scheme() const;
    std::optional<std::string> host() const;
    std::optional<int> port() const;
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;
    // Percent-decoded path without a trailing "/" (a lone "/" stays); the written text when it
    // does not decode to UTF-8.
    std::string path() const;
    // "/" first for a path that starts with "/", then the non-empty segments, decoded:
    // "/a/b/" -> ["/", "a", "b"]; "" -> [].
    std::vector<std::string> pathComponents() const;
    // The last of pathComponents(), or "" when there are none.
    std::string lastPathComponent() const;
    bool isFileURL() const;

    friend bool operator==(const URL& a, const URL& b);

private:
    URL() = default;

    std::string relative_;
    std::string absolute_;
    std::shared_ptr<const URL> base_;
};

}  // namespace platform::foundation
