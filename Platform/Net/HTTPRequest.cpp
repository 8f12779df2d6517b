/*
 * Builds request values and turns url plus query into the text that goes on the wire. postJSON
 * serialises the JSON and goes through the byte-body post, which get and post fill field by field.
 */
#include "Platform/Net/HTTPRequest.h"

#include <glib.h>

namespace platform::net {
namespace {

std::string escaped(const std::string& text) {
    // Reserved characters are escaped too, so "&", "=", "+" and "#" inside a value stay data.
    char* escapedText = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result(escapedText);
    g_free(escapedText);
    return result;
}

}  // namespace

HTTPRequest HTTPRequest::get(std::string url) {
    HTTPRequest request;
    request.url = std::move(url);
    return request;
}

HTTPRequest HTTPRequest::post(std::string url, Bytes body, std::string contentType) {
    HTTPRequest request;
    request.method = HTTPMethod::post;
    request.url = std::move(url);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    return request;
}

HTTPRequest HTTPRequest::post(std::string url, std::string_view body, std::string contentType) {
    return post(std::move(url), Bytes(body.begin(), body.end()), std::move(contentType));
}

HTTPRequest HTTPRequest::postJSON(std::string url, const nlohmann::json& value) {
    // Replace invalid UTF-8 rather than throw: the body is built inside callers that must not throw.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return post(std::move(url), std::string_view(text), "application/json");
}

std::string HTTPRequest::fullURL() const {
    if (query.empty()) {
        return url;
    }
    std::string base = url;
    std::string fragment;
    // The fragment is split off first so that the query items go before the '#'.
    if (std::size_t hash = base.find('#'); hash != std::string::npos) {
        fragment = base.substr(hash);
        base.erase(hash);
    }
    std::size_t mark = base.find('?');
    if (mark == std::string::npos) {
        base += '?';
    } else if (mark + 1 != base.size() && base.back() != '&') {
        base += '&';
    }
    bool first = true;
    for (const auto& [name, value] : query) {
        if (!first) {
            base += '&';
        }
        first = false;
        base += escaped(name);
        base += '=';
        base += escaped(value);
    }
    return base + fragment;
}

}  // namespace platform::net
