/*
 * Sends requests through one libsoup session per client. send checks the full URL, each header
 * field and the content type before any SoupMessage exists, and reports a rejection through the
 * task it already created, so the caller gets a handle in every case. A request that passes gets
 * its headers, a body for POST and a timeout capped by the process-wide test limit, and then
 * starts on the session. Impl holds only weak references to tasks, so that destroying the client
 * can cancel those still alive before it aborts the session. get, postJSON and downloadData only
 * build a request and pass it to send.
 */
#include "Platform/Net/HTTPClient.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Net/SoupHTTPTask.h"

namespace platform::net {
namespace {

// Passed to soup_session_set_timeout, which counts whole seconds and applies to each socket
// operation rather than to a whole request.
constexpr guint defaultSocketTimeoutSeconds = 60;
// libsoup's default of 2 would queue the third request to a host behind two slow ones: the app
// asks one host for its token, the language list and a generation at once (and for images beside
// them), and none of them may wait for another's answer. Six is what browsers and the phone's own
// client allow.
constexpr int connectionsPerHost = 6;

bool isHTTPURL(const std::string& url) {
    if (url.find('\0') != std::string::npos) {
        return false;
    }
    GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (uri == nullptr) {
        return false;
    }
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    bool valid = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
                 host != nullptr && *host != '\0';
    g_uri_unref(uri);
    return valid;
}

// Function-local static, so every client in the process shares one cap; nullopt means no cap.
std::optional<std::chrono::milliseconds>& longestTimeoutForTesting() {
    static std::optional<std::chrono::milliseconds> longest;
    return longest;
}

// libsoup treats a malformed field as a programming error and drops it with a warning; here it
// is the caller's error value instead.
bool isSendableField(const std::string& name, const std::string& value) {
    // The explicit lengths 6 and 3 keep the NUL inside each character set, since a plain literal
    // would end at it. A name must be non-empty and free of space, tab, CR, LF, colon and NUL; a
    // value rejects only CR, LF and NUL, so "a b" is a valid value but not a valid name.
    return !name.empty() && name.find_first_of(std::string(" \t\r\n:\0", 6)) == std::string::npos &&
           value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

class HTTPClient::Impl {
public:
    Impl() : session(soup_session_new_with_options("max-conns-per-host", connectionsPerHost, nullptr)) {
        soup_session_set_timeout(session, defaultSocketTimeoutSeconds);
    }

    // Tasks are cancelled before the session is aborted, so that answers cut off by the abort
    // reach tasks already marked cancelled.
    ~Impl() {
        for (const std::weak_ptr<SoupHTTPTask>& weak : tasks) {
            if (std::shared_ptr<SoupHTTPTask> task = weak.lock()) {
                task->cancel();
            }
        }
        soup_session_abort(session);
        g_object_unref(session);
    }

    // Expired entries are pruned on every call, so the vector holds only tasks still alive plus
    // the new one.
    void track(const std::shared_ptr<SoupHTTPTask>& task) {
        std::erase_if(tasks, [](const std::weak_ptr<SoupHTTPTask>& weak) { return weak.expired(); });
        tasks.push_back(task);
    }

    SoupSession* session;
    std::vector<std::weak_ptr<SoupHTTPTask>> tasks;
};

HTTPClient& HTTPClient::shared() {
    // Never destroyed: answers may still be queued while static objects are torn down.
    static HTTPClient* client = new HTTPClient();
    return *client;
}

HTTPClient::HTTPClient() : impl_(std::make_unique<Impl>()) {}

HTTPClient::~HTTPClient() = default;

std::shared_ptr<HTTPTask> HTTPClient::send(HTTPRequest request, HTTPCompletion completion) {
    // The task is created and tracked before any check, so a request rejected below is still
    // cancelled if the client is destroyed.
    auto task = std::make_shared<SoupHTTPTask>(std::move(completion), request.maxBodyBytes);
    impl_->track(task);

    // Checks run on fullURL rather than url because query items change the text that goes on the
    // wire.
    std::string url = request.fullURL();
    if (!isHTTPURL(url)) {
        task->failLater({HTTPError::Kind::invalidURL, "The URL is not a valid http or https URL: " + url});
        return task;
    }
    for (const auto& [name, value] : request.headers.fields()) {
        if (!isSendableField(name, value)) {
            task->failLater({HTTPError::Kind::invalidRequest, "The header field cannot be sent: " + name});
            return task;
        }
    }
    // Content-Type is not among request.headers, so it gets its own check; empty means no content
    // type.
    if (!request.contentType.empty() && !isSendableField("Content-Type", request.contentType)) {
        task->failLater({HTTPError::Kind::invalidRequest, "The content type cannot be sent: " + request.contentType});
        return task;
    }

    const char* method = request.method == HTTPMethod::post ? SOUP_METHOD_POST : SOUP_METHOD_GET;
    SoupMessage* message = soup_message_new(method, url.c_str());
    // A second guard in case libsoup's own parse of the URL disagrees with isHTTPURL.
    if (message == nullptr) {
        task->failLater({HTTPError::Kind::invalidURL, "The URL is not a valid http or https URL: " + url});
        return task;
    }
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    // Appended rather than replaced, so repeated names reach the wire as HTTPHeaders keeps them.
    for (const auto& [name, value] : request.headers.fields()) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (request.method == HTTPMethod::post) {
        // g_bytes_new copies the body, and the local reference is dropped once the message has
        // been given the body; an empty contentType is passed as null.
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        soup_message_set_request_body_from_bytes(message, request.contentType.empty() ? nullptr : request.contentType.c_str(),
                                                 body);
        g_bytes_unref(body);
    }
    std::optional<std::chrono::milliseconds> timeout = request.timeout;
    // The cap applies only where the request already has a timeout: a request of 30 s under a 10
    // ms cap gets 10 ms, and one without a timeout keeps none.
    if (timeout && longestTimeoutForTesting()) {
        timeout = std::min(*timeout, *longestTimeoutForTesting());
    }
    task->start(impl_->session, message, timeout);
    return task;
}

std::shared_ptr<HTTPTask> HTTPClient::get(std::string url, HTTPCompletion completion) {
    return send(HTTPRequest::get(std::move(url)), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::postJSON(std::string url, const nlohmann::json& body, HTTPCompletion completion) {
    return send(HTTPRequest::postJSON(std::move(url), body), std::move(completion));
}

void HTTPClient::shortenTimeoutsForTesting(std::optional<std::chrono::milliseconds> longest) {
    longestTimeoutForTesting() = longest;
}

std::shared_ptr<HTTPTask> HTTPClient::downloadData(std::string url, DataCompletion completion,
                                                   std::optional<std::size_t> maxBodyBytes,
                                                   std::optional<std::chrono::milliseconds> timeout) {
    HTTPRequest request = HTTPRequest::get(std::move(url));
    request.maxBodyBytes = maxBodyBytes;
    request.timeout = timeout;
    // An empty completion is allowed and makes the answer be ignored. The status is never
    // examined: a success hands over only the body, and an error is forwarded unchanged.
    return send(std::move(request), [completion = std::move(completion)](HTTPResult<HTTPResponse> result) {
        if (!completion) {
            return;
        }
        if (result.ok()) {
            // The rvalue overload of value() moves the body out instead of copying it.
            completion(HTTPResult<Bytes>::success(std::move(result).value().body));
        } else {
            completion(HTTPResult<Bytes>::failure(result.error()));
        }
    });
}

}  // namespace platform::net
