/*
 * Parses URI references into an optional scheme, authority, query and fragment plus a path,
 * checking each part's characters, and resolves a reference against a base by the RFC 3986 steps.
 * parse peels the text from the end (fragment, then query) before the scheme and authority, and
 * UriAuthority::parse splits an authority further. resolve merges paths and removes dot segments,
 * and toString joins the parts back with their delimiters.
 */
#include "Platform/Foundation/UriReference.h"

#include <cstring>

namespace platform::foundation {

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// The NUL check matters because strchr finds the string's terminator and would count '\0' as a
// delimiter.
bool isSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }

// Every character is unreserved, a sub-delimiter, one of `extra`, or a well-formed "%XX".
bool allCharactersIn(std::string_view text, const char* extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A "%" needs two hex digits after it: "%41" passes, while "%4" at the end and "%G1"
            // fail.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && (c == '\0' || std::strchr(extra, c) == nullptr)) {
            return false;
        }
    }
    return true;
}

bool validScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) {
        return false;
    }
    for (char c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::string merge(const UriReference& base, std::string_view referencePath) {
    // As in RFC 3986 merging, a base with an authority and an empty path gives "/" plus the
    // reference. Otherwise the base path is kept up to its last "/": "/b/c" with "d" gives "/b/d",
    // and a base path with no slash is dropped.
    if (base.authority && base.path.empty()) {
        return "/" + std::string(referencePath);
    }
    auto slash = base.path.rfind('/');
    if (slash == std::string::npos) {
        return std::string(referencePath);
    }
    return base.path.substr(0, slash + 1) + std::string(referencePath);
}

}  // namespace

std::optional<UriAuthority> UriAuthority::parse(std::string_view authority) {
    UriAuthority result;
    // The last "@" splits user info from host. User info may hold ":", but an earlier "@" in it
    // fails the character check.
    auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        if (!allCharactersIn(userInfo, ":")) {
            return std::nullopt;
        }
        result.userInfo = std::string(userInfo);
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // A bracketed literal keeps its brackets in host and may be followed only by ":" and a port.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view literal = authority.substr(1, close - 1);
        for (char c : literal) {
            if (!isHex(c) && c != ':' && c != '.' && !isUnreserved(c) && !isSubDelim(c)) {
                return std::nullopt;
            }
        }
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        // Outside brackets the first ":" starts the port, so a second ":" lands in the port and
        // fails the digit check.
        auto colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (!allCharactersIn(host, "")) {
            return std::nullopt;
        }
    }
    // An empty port, as in "host:", is accepted and leaves port unset.
    if (hasPort && !port.empty()) {
        // Allowing at most five digits keeps the sum from overflowing before the range check:
        // "65535" passes, "65536" and "123456" fail, and "00080" gives 80.
        if (port.size() > 5) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : port) {
            if (!isDigit(c)) {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        if (value > 65535) {
            return std::nullopt;
        }
        result.port = value;
    }
    result.host = std::string(host);
    return result;
}

std::optional<UriReference> UriReference::parse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    UriReference result;
    // The first "#" starts the fragment, so a second "#" falls inside it and fails the character
    // check. The query then starts at the first "?" before it.
    auto hash = text.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = text.substr(hash + 1);
        if (!allCharactersIn(fragment, ":@/?")) {
            return std::nullopt;
        }
        result.fragment = std::string(fragment);
        text = text.substr(0, hash);
    }
    auto question = text.find('?');
    if (question != std::string_view::npos) {
        std::string_view query = text.substr(question + 1);
        if (!allCharactersIn(query, ":@/?")) {
            return std::nullopt;
        }
        result.query = std::string(query);
        text = text.substr(0, question);
    }
    auto colon = text.find(':');
    auto slash = text.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        // A ":" before any "/" can only end a scheme; a relative path may not have one in its
        // first segment.
        std::string_view scheme = text.substr(0, colon);
        if (!validScheme(scheme)) {
            return std::nullopt;
        }
        result.scheme = std::string(scheme);
        text.remove_prefix(colon + 1);
    }
    // The authority runs to the next "/" or to the end, and whatever follows is the path.
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        auto end = text.find('/');
        std::string_view authority = text.substr(0, end);
        if (!UriAuthority::parse(authority)) {
            return std::nullopt;
        }
        result.authority = std::string(authority);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    if (!allCharactersIn(text, ":@/")) {
        return std::nullopt;
    }
    result.path = std::string(text);
    return result;
}

// Moves segments from in to out by the RFC 3986 rules, popping the last output segment on "..".
// "/a/./b/../c" goes to "/a", then "/a/b", then back to "/a", then "/a/c".
std::string UriReference::removeDotSegments(std::string_view input) {
    std::string in(input);
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.erase(0, 3);
        } else if (in.starts_with("./")) {
            in.erase(0, 2);
        } else if (in.starts_with("/./")) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The default case moves the first segment together with its leading "/", but not the
            // "/" that follows it.
            auto next = in.find('/', in.front() == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

UriReference UriReference::resolve(const UriReference& base, const UriReference& reference) {
    UriReference target;
    if (reference.scheme) {
        target = reference;
        target.path = removeDotSegments(reference.path);
        return target;
    }
    if (reference.authority) {
        target.authority = reference.authority;
        target.path = removeDotSegments(reference.path);
        target.query = reference.query;
    } else {
        if (reference.path.empty()) {
            target.path = base.path;
            target.query = reference.query ? reference.query : base.query;
        } else {
            if (reference.path.front() == '/') {
                target.path = removeDotSegments(reference.path);
            } else {
                target.path = removeDotSegments(merge(base, reference.path));
            }
            target.query = reference.query;
        }
        target.authority = base.authority;
    }
    target.scheme = base.scheme;
    target.fragment = reference.fragment;
    return target;
}

std::string UriReference::toString() const {
    std::string text;
    if (scheme) {
        text += *scheme + ":";
    }
    if (authority) {
        text += "//" + *authority;
    }
    text += path;
    if (query) {
        text += "?" + *query;
    }
    if (fragment) {
        text += "#" + *fragment;
    }
    return text;
}

}  // namespace platform::foundation
