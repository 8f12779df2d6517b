#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Net/HTTPHeaders.h"

namespace platform::net {

// What the test server received, one record per request, in arrival order.
struct RecordedRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // path as sent (percent-encoded form), e.g. "/api/token"
    std::string query;   // raw query text without "?", empty when none
    HTTPHeaders headers;
    Bytes body;

    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

// What a route answers.
struct TestResponse {
    int status = 200;
    Bytes body;
    std::string contentType;  // empty: no "Content-Type" header
    HTTPHeaders headers;

    static TestResponse text(int status, std::string_view body, std::string contentType = "text/plain");
    static TestResponse json(int status, std::string_view body);
    static TestResponse bytes(int status, Bytes body, std::string contentType);
};

// A small HTTP server on 127.0.0.1 at an ephemeral port, for tests of anything that talks HTTP.
// It runs on a thread of its own with its own GLib main context, so it answers whatever the
// caller's thread is doing. Routes match the path exactly (no query); an unknown path answers
// 404 with an empty body. Route handlers run on the server's thread.
class TestServer {
public:
    using Handler = std::function<TestResponse(const RecordedRequest&)>;

    // Starts listening; a server that cannot listen aborts the test process with a message,
    // since no test can go on without it.
    TestServer();
    ~TestServer();  // stops listening and joins the thread
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    unsigned port() const;
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    // baseURL() + pathAndQuery (which starts with "/").
    std::string url(std::string_view pathAndQuery) const;

    void route(std::string path, TestResponse response);
    void route(std::string path, Handler handler);
    // Requests to this path are received and recorded but never answered while the server runs,
    // for timeouts and cancellation.
    void holdRoute(std::string path);
    // Answers with head's status and headers, then a body that never ends: `chunk` again and
    // again (chunked encoding) until the client goes away. streamedBytes() counts what was sent.
    void endlessRoute(std::string path, TestResponse head, Bytes chunk);
    // Answers with head's status and headers, then `chunk` once every `interval` (chunked
    // encoding), never finishing, until the client goes away: an answer that never falls silent
    // long enough for an idle timeout, yet never ends.
    void drippingRoute(std::string path, TestResponse head, Bytes chunk, std::chrono::milliseconds interval);
    // Answers with head's status and headers and a "Content-Length" of head's whole body, sends
    // only its first `sentBytes` bytes and closes the connection.
    void truncatedRoute(std::string path, TestResponse head, std::size_t sentBytes);
    // Body bytes handed to the connection by endless routes so far.
    std::size_t streamedBytes() const;

    // Every request received so far (a copy, safe to read from any thread). Each arrival wakes
    // the default main context, so MainQueue::runUntil on the request count returns promptly.
    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
