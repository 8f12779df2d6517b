/*
 * Keeps each URL as its given text, its resolved text and an optional shared base, and checks the
 * text with UriReference::parse when the URL is made. Every component accessor parses absolute_
 * again through partsOf, so nothing parsed is cached and the resolved text alone answers every
 * query.
 */
#include "Platform/Foundation/URL.h"

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UriReference.h"

#include <system_error>

namespace platform::foundation {

namespace {

// The absolute text always parses: it is either a parsed text or put together from parsed parts.
UriReference partsOf(const std::string& absolute) {
    return UriReference::parse(absolute).value_or(UriReference{});
}

std::string decodedOrWritten(const std::string& text) {
    return removingPercentEncoding(text).value_or(text);
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    if (!UriReference::parse(text)) {
        return std::nullopt;
    }
    URL url;
    url.relative_ = std::string(text);
    url.absolute_ = url.relative_;
    return url;
}

std::optional<URL> URL::fromString(std::string_view text, const URL& base) {
    auto reference = UriReference::parse(text);
    if (!reference) {
        return std::nullopt;
    }
    URL url;
    url.relative_ = std::string(text);
    if (reference->scheme) {
        // An absolute text stands on its own; the base is dropped as the platform does.
        url.absolute_ = url.relative_;
        return url;
    }
    url.absolute_ = UriReference::resolve(partsOf(base.absolute_), *reference).toString();
    // The base is kept only for relative texts; baseURL, description and operator== read it.
    url.base_ = std::make_shared<const URL>(base);
    return url;
}

URL URL::fileURLWithPath(const std::filesystem::path& path, bool isDirectory) {
    std::filesystem::path absolute = path;
    if (!absolute.is_absolute()) {
        std::error_code error;
        absolute = std::filesystem::current_path(error) / path;
    }
    // Paths are bytes; encode them bytewise so that names that are not UTF-8 still make a URL.
    std::string text = "file://" + percentEncodedBytes(absolute.string(), CharacterSet::urlPathAllowed());
    // The slash is added only when missing, so a path already ending in "/" is not doubled.
    if (isDirectory && !text.ends_with('/')) {
        text += '/';
    }
    URL url;
    url.relative_ = text;
    url.absolute_ = std::move(text);
    return url;
}

URL URL::absoluteURL() const {
    URL url;
    url.relative_ = absolute_;
    url.absolute_ = absolute_;
    return url;
}

std::optional<URL> URL::baseURL() const {
    if (!base_) {
        return std::nullopt;
    }
    return *base_;
}

std::string URL::description() const {
    if (!base_) {
        return relative_;
    }
    return relative_ + " -- " + base_->absoluteString();
}

std::optional<std::string> URL::scheme() const {
    return partsOf(absolute_).scheme;
}

std::optional<std::string> URL::host() const {
    auto parts = partsOf(absolute_);
    if (!parts.authority) {
        return std::nullopt;
    }
    auto authority = UriAuthority::parse(*parts.authority);
    if (!authority) {
        return std::nullopt;
    }
    // The host is percent-decoded, or returned as written when decoding fails.
    return decodedOrWritten(authority->host);
}

std::optional<int> URL::port() const {
    auto parts = partsOf(absolute_);
    if (!parts.authority) {
        return std::nullopt;
    }
    auto authority = UriAuthority::parse(*parts.authority);
    return authority ? authority->port : std::nullopt;
}

std::optional<std::string> URL::query() const {
    return partsOf(absolute_).query;
}

std::optional<std::string> URL::fragment() const {
    return partsOf(absolute_).fragment;
}

std::string URL::path() const {
    std::string path = decodedOrWritten(partsOf(absolute_).path);
    // Trailing slashes are stripped while more than one character remains: "/a/b//" becomes
    // "/a/b", and "/" stays.
    while (path.size() > 1 && path.ends_with('/')) {
        path.pop_back();
    }
    return path;
}

std::vector<std::string> URL::pathComponents() const {
    std::string text = path();
    std::vector<std::string> components;
    if (text.starts_with('/')) {
        components.emplace_back("/");
    }
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Empty segments from "//" are skipped: "/a//b" gives ["/", "a", "b"].
        if (end > start) {
            components.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

std::string URL::lastPathComponent() const {
    auto components = pathComponents();
    return components.empty() ? std::string() : components.back();
}

bool URL::isFileURL() const {
    auto scheme = partsOf(absolute_).scheme;
    // Only a four-letter scheme can match. It is lower-cased in ASCII, so "FILE:" counts too.
    if (!scheme || scheme->size() != 4) {
        return false;
    }
    std::string lower = *scheme;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "file";
}

bool operator==(const URL& a, const URL& b) {
    if (a.relative_ != b.relative_ || (a.base_ == nullptr) != (b.base_ == nullptr)) {
        return false;
    }
    return a.base_ == nullptr || *a.base_ == *b.base_;
}

}  // namespace platform::foundation
