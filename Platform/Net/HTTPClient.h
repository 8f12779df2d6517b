#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/HTTPResponse.h"
#include "Platform/Net/HTTPResult.h"
#include "Platform/Net/HTTPTask.h"

namespace platform::net {

using HTTPCompletion = std::function<void(HTTPResult<HTTPResponse>)>;
using DataCompletion = std::function<void(HTTPResult<Bytes>)>;

// An HTTP client on libsoup 3, driven by the GLib main context of the main thread.
//
// Delivery rule: every completion runs on the main queue (platform::dispatch::MainQueue), as a
// block queued there, and never inside the call that started the request, not even for an
// invalid URL. Any HTTP status is a success; only a failed transport (a body cut short of its
// declared length included), a timeout, an unusable URL or a body over the request's limit is a
// failure. Several requests may be in flight at once; their answers come in any order.
//
// Threading: create and call on the main thread only. Answers need the GLib main context to be
// iterated (the app's main loop does that; tests iterate it until the answer is queued and then
// drain the main queue).
class HTTPClient {
public:
    // The one client of the process, created on first use and never destroyed.
    static HTTPClient& shared();

    HTTPClient();
    // Abandons the requests still in flight as cancel() does: their completions are not called.
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    std::shared_ptr<HTTPTask> send(HTTPRequest request, HTTPCompletion completion);

    std::shared_ptr<HTTPTask> get(std::string url, HTTPCompletion completion);
    std::shared_ptr<HTTPTask> postJSON(std::string url, const nlohmann::json& body, HTTPCompletion completion);

    // Fetches the body of a URL with GET, for remote images and other files. The status is not
    // examined: whatever body came back (an error page too) is the data. A body longer than
    // maxBodyBytes fails as HTTPError::Kind::tooLarge, one not complete within timeout as
    // HTTPError::Kind::timedOut (see HTTPRequest).
    std::shared_ptr<HTTPTask> downloadData(std::string url, DataCompletion completion,
                                           std::optional<std::size_t> maxBodyBytes = std::nullopt,
                                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // Tests: every request's own timeout (HTTPRequest::timeout) is cut to at most `longest`, so
    // that a deadline runs out at once; a request without a timeout still has none. Nullopt ends
    // it. Main thread only; applies to every client of the process.
    static void shortenTimeoutsForTesting(std::optional<std::chrono::milliseconds> longest);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
