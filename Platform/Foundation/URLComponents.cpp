/*
 * Splits a URL text once into stored, still-encoded parts, with the authority split further into
 * user info, host and port. Decoded accessors decode again on each call. setQueryItems rewrites
 * the stored query, string() puts the parts back together through UriReference::toString, and
 * url() parses that text with URL's grammar.
 */
#include "Platform/Foundation/URLComponents.h"

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UriReference.h"

namespace platform::foundation {

namespace {

std::string decodedOrWritten(const std::string& text) {
    return removingPercentEncoding(text).value_or(text);
}

std::optional<std::string> decodedOrWritten(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return decodedOrWritten(*text);
}

// Bytewise, so that a name that is not UTF-8 still gives a query.
std::string encodeQueryItemPart(const std::string& text) {
    static const CharacterSet allowed = CharacterSet::urlQueryAllowed().removing("&=");
    return percentEncodedBytes(text, allowed);
}

}  // namespace

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    auto parts = UriReference::parse(text);
    if (!parts) {
        return std::nullopt;
    }
    URLComponents components;
    components.scheme_ = parts->scheme;
    if (parts->authority) {
        auto authority = UriAuthority::parse(*parts->authority);
        // An authority that UriAuthority rejects fails the whole parse.
        if (!authority) {
            return std::nullopt;
        }
        components.userInfo_ = authority->userInfo;
        components.host_ = authority->host;
        components.port_ = authority->port;
    }
    components.path_ = parts->path;
    components.query_ = parts->query;
    components.fragment_ = parts->fragment;
    return components;
}

std::optional<URLComponents> URLComponents::fromURL(const URL& url, bool resolvingAgainstBaseURL) {
    return fromString(resolvingAgainstBaseURL ? url.absoluteString() : url.relativeString());
}

std::optional<std::string> URLComponents::host() const {
    return decodedOrWritten(host_);
}

std::string URLComponents::path() const {
    return decodedOrWritten(path_);
}

std::optional<std::string> URLComponents::query() const {
    return decodedOrWritten(query_);
}

std::optional<std::string> URLComponents::fragment() const {
    return decodedOrWritten(fragment_);
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    if (!query_) {
        return std::nullopt;
    }
    std::vector<URLQueryItem> items;
    // A present but empty query ("x?") gives an empty list, while a missing query gives nullopt.
    if (query_->empty()) {
        return items;
    }
    std::size_t start = 0;
    for (;;) {
        auto end = query_->find('&', start);
        // Each "&"-piece splits at its first "=". "a=1&b&c=" gives a with "1", b with no value and
        // c with "". "a&&b" yields an item with an empty name between a and b.
        std::string piece = query_->substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto equals = piece.find('=');
        URLQueryItem item;
        if (equals == std::string::npos) {
            item.name = decodedOrWritten(piece);
        } else {
            item.name = decodedOrWritten(piece.substr(0, equals));
            item.value = decodedOrWritten(piece.substr(equals + 1));
        }
        items.push_back(std::move(item));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return items;
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    std::string query;
    // An empty list still sets an empty query, so string() ends in "?"; only nullopt removes the
    // query.
    for (std::size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        if (i > 0) {
            query += '&';
        }
        query += encodeQueryItemPart(item.name);
        if (item.value) {
            // A name with no value writes no "=", which keeps the no-value case that queryItems
            // reads back.
            query += '=' + encodeQueryItemPart(*item.value);
        }
    }
    query_ = std::move(query);
}

std::string URLComponents::string() const {
    UriReference parts;
    parts.scheme = scheme_;
    // An authority is written when any of host, user info or port is set. A missing host then
    // becomes empty, as in "//:8080".
    if (host_ || userInfo_ || port_) {
        std::string authority;
        if (userInfo_) {
            authority += *userInfo_ + "@";
        }
        authority += host_.value_or("");
        if (port_) {
            authority += ":" + std::to_string(*port_);
        }
        parts.authority = std::move(authority);
    }
    parts.path = path_;
    parts.query = query_;
    parts.fragment = fragment_;
    return parts.toString();
}

std::optional<URL> URLComponents::url() const {
    // The rebuilt text goes through URL's parse, so parts that break the grammar give nullopt.
    return URL::fromString(string());
}

}  // namespace platform::foundation
