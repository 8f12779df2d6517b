#pragma once

#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// One "name=value" pair of a query. A piece without "=" has no value.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// The parts of a URL text, with the same strict grammar as URL. Decoded accessors return the
// percent-decoded text, or the written text when it does not decode.
class URLComponents {
public:
    // URLComponents(string:)
    static std::optional<URLComponents> fromString(std::string_view text);
    // URLComponents(url:resolvingAgainstBaseURL:): the URL's own text, or its resolved text.
    static std::optional<URLComponents> fromURL(const URL& url, bool resolvingAgainstBaseURL);

    const std::optional<std::string>& scheme() const { return scheme_; }
    std::optional<std::string> host() const;
    const std::optional<std::string>& percentEncodedHost() const { return host_; }
    const std::optional<int>& port() const { return port_; }
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    std::optional<std::string> query() const;
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    std::optional<std::string> fragment() const;
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }

    // The query split at "&" and then at the first "=", names and values percent-decoded ("+"
    // stays "+"); empty when there is no query.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    // Replaces the query; names and values are percent-encoded with the query-allowed set less
    // "&", "=" and "#" ("+" is kept, as the platform does). An empty optional removes the query.
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    // The text put back together; url() parses it.
    std::string string() const;
    std::optional<URL> url() const;

private:
    URLComponents() = default;

    std::optional<std::string> scheme_;
    std::optional<std::string> userInfo_;
    std::optional<std::string> host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace platform::foundation
