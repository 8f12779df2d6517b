/*
 * Tests the asynchronous HTTP client against a local test server, with answers delivered through
 * the main queue. sendAndWait is the shared path: it sends, requires that the completion did not
 * run inside send and runs the queue until the completion runs. It then drains the queue to catch
 * a second call and checks for one call on the calling thread. The tests cover what is sent and
 * delivered, which outcomes are answers and which are errors, and cancelling. They also cover body
 * limits counted while the body streams, timeouts over a whole answer, and concurrent requests to
 * one host.
 */
#include "Platform/Net/HTTPClient.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <thread>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/TestServer.h"

namespace platform::net {
namespace {

using dispatch::ClockMode;
using dispatch::MainQueue;

// Upper bound for each runUntil, in seconds; it is reached only when an answer never comes.
constexpr double waitSeconds = 10.0;

// calls counts completions so a duplicate answer shows; thread records where the completion ran.
struct Outcome {
    std::optional<HTTPResult<HTTPResponse>> result;
    int calls = 0;
    bool calledInsideStartingCall = false;
    std::thread::id thread;
};

// A loopback port with a bound socket that never listens, so connecting to it is refused and no
// other program can take the port while the test runs.
class RefusingPort {
public:
    RefusingPort() {
        // The GError arguments are null, so failures are not reported here; the bind below is
        // checked instead.
        socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        // Port 0 lets the system choose a free port, which is read back from the bound address.
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        EXPECT_TRUE(g_socket_bind(socket_, address, FALSE, nullptr));
        GSocketAddress* bound = g_socket_get_local_address(socket_, nullptr);
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        // Objects from the g_ new and get calls are released here; the socket is kept until
        // destruction so the port stays bound.
        g_object_unref(bound);
        g_object_unref(address);
        g_object_unref(loopback);
    }
    ~RefusingPort() { g_object_unref(socket_); }
    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

private:
    GSocket* socket_;
    unsigned port_ = 0;
};

class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::shared().reset(ClockMode::Virtual); }

    // Sends, checks that the completion did not run inside send(), waits for it and checks that
    // it ran exactly once, on this (the main) thread.
    Outcome sendAndWait(HTTPRequest request) {
        // Held through a shared_ptr so the completion can fill it wherever it runs; the test reads
        // it afterwards.
        auto outcome = std::make_shared<Outcome>();
        // True until send returns, so a completion run inside send records true.
        bool insideSend = true;
        client.send(std::move(request), [outcome, &insideSend](HTTPResult<HTTPResponse> result) {
            outcome->calledInsideStartingCall = insideSend;
            outcome->thread = std::this_thread::get_id();
            ++outcome->calls;
            outcome->result = std::move(result);
        });
        insideSend = false;
        EXPECT_EQ(outcome->calls, 0) << "answered inside the starting call";
        EXPECT_TRUE(MainQueue::shared().runUntil([&] { return outcome->calls > 0; }, waitSeconds));
        MainQueue::shared().drain();  // a second call would show here
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->calledInsideStartingCall);
        EXPECT_EQ(outcome->thread, std::this_thread::get_id());
        return *outcome;
    }

    TestServer server;
    HTTPClient client;
};

TEST_F(HTTPClientTest, GetSendsQueryAndHeadersAndDeliversStatusHeadersAndBody) {
    TestResponse reply = TestResponse::text(200, "hello");
    reply.headers.add("X-Reply", "yes");
    server.route("/greeting", reply);

    HTTPRequest request = HTTPRequest::get(server.url("/greeting"));
    // The client percent-encodes query values: the space becomes %20 and "&" becomes %26.
    request.query = {{"name", "a b"}, {"tag", "x&y"}};
    request.headers.add("X-Token", "abc");
    Outcome outcome = sendAndWait(request);

    ASSERT_TRUE(outcome.result->ok()) << outcome.result->error().description;
    const HTTPResponse& response = outcome.result->value();
    EXPECT_EQ(response.statusCode, 200);
    // Header lookup ignores case: the server sent X-Reply.
    EXPECT_EQ(response.headers.value("x-reply"), "yes");
    EXPECT_EQ(response.text().value(), "hello");

    ASSERT_EQ(server.requestCount(), 1u);
    RecordedRequest seen = server.requests().front();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/greeting");
    EXPECT_EQ(seen.query, "name=a%20b&tag=x%26y");
    EXPECT_EQ(seen.headers.value("X-Token"), "abc");
    EXPECT_TRUE(seen.body.empty());
}

TEST_F(HTTPClientTest, PostSendsTheBodyWithItsContentType) {
    server.route("/json", TestResponse::json(200, R"({"status":"ok"})"));
    server.route("/raw", TestResponse::bytes(200, {0, 1, 2}, "application/octet-stream"));

    // Nested objects with non-ASCII text, to check that the JSON body comes back intact when the
    // server parses it.
    const nlohmann::json body = {{"details", {{"API", "fn-recipe"}, {"PARAMS", {{"query", "soup \xc3\xa9"}}}}}};
    Outcome json = sendAndWait(HTTPRequest::postJSON(server.url("/json"), body));
    ASSERT_TRUE(json.result->ok()) << json.result->error().description;
    EXPECT_EQ(json.result->value().json().value(), nlohmann::json({{"status", "ok"}}));

    const Bytes raw = {0xff, 0x00, 0x7f};
    Outcome bytes = sendAndWait(HTTPRequest::post(server.url("/raw"), raw, "application/x-test"));
    ASSERT_TRUE(bytes.result->ok());
    // The reply is the route's own bytes, unrelated to the body that was posted.
    EXPECT_EQ(bytes.result->value().body, Bytes({0, 1, 2}));

    std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].headers.value("Content-Type"), "application/json");
    // The body is compared as parsed JSON, so key order and spacing do not matter.
    EXPECT_EQ(nlohmann::json::parse(seen[0].bodyText()), body);
    EXPECT_EQ(seen[1].headers.value("Content-Type"), "application/x-test");
    EXPECT_EQ(seen[1].body, raw);
}

TEST_F(HTTPClientTest, ErrorStatusesAreAnswersNotFailures) {
    // Statuses from 2xx through 5xx are all answers, told apart only by the status code; 204
    // carries an empty body.
    for (int status : {201, 204, 301, 400, 404, 500, 503}) {
        std::string path = "/status" + std::to_string(status);
        server.route(path, TestResponse::text(status, status == 204 ? "" : "body " + std::to_string(status)));
        Outcome outcome = sendAndWait(HTTPRequest::get(server.url(path)));
        ASSERT_TRUE(outcome.result->ok()) << status << ": " << outcome.result->error().description;
        EXPECT_EQ(outcome.result->value().statusCode, status);
        EXPECT_EQ(outcome.result->value().text().value(), status == 204 ? "" : "body " + std::to_string(status));
    }
    // An unrouted path gets the test server's 404, which is still an answer.
    Outcome unknown = sendAndWait(HTTPRequest::get(server.url("/nowhere")));
    ASSERT_TRUE(unknown.result->ok());
    EXPECT_EQ(unknown.result->value().statusCode, 404);
}

TEST_F(HTTPClientTest, ARefusedConnectionIsATransportFailureWithADescription) {
    // The port is bound but not listening, so the connection is refused at once rather than timing
    // out.
    RefusingPort port;
    Outcome outcome = sendAndWait(HTTPRequest::get(port.url("/token")));
    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::transport);
    EXPECT_NE(outcome.result->error().description.find("refused"), std::string::npos)
        << outcome.result->error().description;
}

TEST_F(HTTPClientTest, UnusableRequestsFailWithoutSendingAndStillAnswerLater) {
    struct Case {
        std::string url;
        std::string headerName;
        HTTPError::Kind kind;
    } cases[] = {
        {"", "", HTTPError::Kind::invalidURL},
        {"not a url", "", HTTPError::Kind::invalidURL},
        {"ftp://127.0.0.1/file", "", HTTPError::Kind::invalidURL},
        {"http://", "", HTTPError::Kind::invalidURL},
        {"/relative/path", "", HTTPError::Kind::invalidURL},
        {server.url("/x"), "Bad Name", HTTPError::Kind::invalidRequest},
        {server.url("/x"), "X-Split", HTTPError::Kind::invalidRequest},
    };
    for (const Case& c : cases) {
        HTTPRequest request = HTTPRequest::get(c.url);
        if (!c.headerName.empty()) {
            // A space in the name, or a CR/LF in the value that would start a second header, makes
            // the request unusable before anything is sent.
            request.headers.add(c.headerName, c.headerName == "X-Split" ? "a\r\nInjected: 1" : "v");
        }
        Outcome outcome = sendAndWait(request);
        ASSERT_FALSE(outcome.result->ok()) << c.url;
        EXPECT_EQ(outcome.result->error().kind, c.kind) << c.url;
        EXPECT_FALSE(outcome.result->error().description.empty());
    }
    // No case reached the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HTTPClientTest, TheAnswerWaitsOnTheMainQueueUntilTheQueueRuns) {
    server.route("/slow-enough", TestResponse::text(200, "ok"));
    bool answered = false;
    client.get(server.url("/slow-enough"), [&](HTTPResult<HTTPResponse>) { answered = true; });
    // libsoup has finished once a block is queued; the completion has not run yet.
    ASSERT_TRUE(MainQueue::shared().runUntil([] { return MainQueue::shared().pendingCount() > 0; }, waitSeconds));
    // The answer is queued but has not run; only running the queue delivers it.
    EXPECT_FALSE(answered);
    MainQueue::shared().drain();
    EXPECT_TRUE(answered);
}

TEST_F(HTTPClientTest, ACancelledRequestNeverCallsItsCompletionAndReleasesIt) {
    server.route("/a", TestResponse::text(200, "a"));
    server.holdRoute("/held");

    // Cancelled before libsoup answered.
    auto captured = std::make_shared<int>(0);
    // captured is held only by the test and the completion, so a use count of 1 after cancel shows
    // the client dropped its copy.
    bool cancelledCalled = false;
    std::shared_ptr<HTTPTask> early =
        client.get(server.url("/held"), [&, captured](HTTPResult<HTTPResponse>) { cancelledCalled = true; });
    early->cancel();
    EXPECT_TRUE(early->isCancelled());
    EXPECT_EQ(captured.use_count(), 1) << "the completion should be released on cancel";

    // Cancelled after libsoup answered but before the main queue delivered.
    bool lateCalled = false;
    std::shared_ptr<HTTPTask> late = client.get(server.url("/a"), [&](HTTPResult<HTTPResponse>) { lateCalled = true; });
    // Waits until the answer is queued, then cancels; the queued block must see the cancel and not
    // call the completion.
    ASSERT_TRUE(MainQueue::shared().runUntil([] { return MainQueue::shared().pendingCount() > 0; }, waitSeconds));
    late->cancel();

    // Another request run through the queue gives any leftover block of the cancelled ones time to
    // run before the checks below.
    Outcome other = sendAndWait(HTTPRequest::get(server.url("/a")));
    EXPECT_TRUE(other.result->ok());
    MainQueue::shared().drain();
    EXPECT_FALSE(cancelledCalled);
    EXPECT_FALSE(lateCalled);
    // A task cancelled before its completion ran is not finished.
    EXPECT_FALSE(late->isFinished());
}

TEST_F(HTTPClientTest, ARequestOverItsTimeoutFailsAsTimedOut) {
    server.holdRoute("/held");
    HTTPRequest request = HTTPRequest::get(server.url("/held"));
    // The held route never answers, so only the 50 ms timeout ends the request.
    request.timeout = std::chrono::milliseconds(50);
    Outcome outcome = sendAndWait(request);
    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::timedOut);
    EXPECT_FALSE(outcome.result->error().description.empty());
}

// A server that keeps sending a byte now and then never lets a socket fall idle: only the
// request's own timeout, counted over the whole answer, ends it.
TEST_F(HTTPClientTest, ADrippingAnswerEndsAtTheRequestsTimeout) {
    // One byte every 20 ms keeps the connection busy; 300 ms over the whole answer is the only
    // thing that ends it.
    server.drippingRoute("/drip", TestResponse::text(200, "", "text/plain"), Bytes{'d'}, std::chrono::milliseconds(20));
    HTTPRequest request = HTTPRequest::get(server.url("/drip"));
    request.timeout = std::chrono::milliseconds(300);
    Outcome outcome = sendAndWait(request);
    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::timedOut);
    EXPECT_EQ(outcome.result->error().description, "The request timed out.");
}

TEST_F(HTTPClientTest, DownloadDataEndsAtItsTimeout) {
    server.drippingRoute("/drip.png", TestResponse::text(200, "", "image/png"), Bytes{'d'},
                         std::chrono::milliseconds(20));
    std::optional<HTTPResult<Bytes>> result;
    client.downloadData(server.url("/drip.png"), [&](HTTPResult<Bytes> answer) { result = std::move(answer); },
                        std::nullopt, std::chrono::milliseconds(300));
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return result.has_value(); }, waitSeconds));
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().kind, HTTPError::Kind::timedOut);
}

// Tests of the callers cut their long deadlines short; a request without a deadline keeps none,
// so such a test still finds a caller that sets none.
TEST_F(HTTPClientTest, ShortenedTimeoutsCutEveryTimeoutButGiveNoneToARequestWithout) {
    server.holdRoute("/held");
    // Every timeout is cut to 50 ms, even an hour-long one.
    HTTPClient::shortenTimeoutsForTesting(std::chrono::milliseconds(50));
    HTTPRequest bounded = HTTPRequest::get(server.url("/held"));
    bounded.timeout = std::chrono::hours(1);
    Outcome outcome = sendAndWait(bounded);
    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::timedOut);

    bool unboundedAnswered = false;
    // This request sets no timeout, so the cut gives it none and it stays held.
    auto unbounded = client.send(HTTPRequest::get(server.url("/held")), [&](auto) { unboundedAnswered = true; });
    // Started later under the same cut deadline: had the first been given one, it would have
    // answered first (the wait drains the queue behind the answer).
    outcome = sendAndWait(bounded);
    EXPECT_FALSE(unboundedAnswered);
    unbounded->cancel();
    // Cancelled and restored so this class-wide setting and the held request reach no other test.
    HTTPClient::shortenTimeoutsForTesting(std::nullopt);
}

// Answers of a known size against the request's body limit.
struct BodyLimitCase {
    const char* name;
    std::size_t bodyBytes;
    bool chunked;  // no declared length: the limit can only be found while reading
    std::optional<std::size_t> limit;
    bool delivered;
};

// Prints each parameter case by its name in gtest output.
void PrintTo(const BodyLimitCase& c, std::ostream* out) { *out << c.name; }

// Runs each BodyLimitCase on the same fixture as the other client tests.
class HTTPBodyLimitTest : public HTTPClientTest, public ::testing::WithParamInterface<BodyLimitCase> {};

TEST_P(HTTPBodyLimitTest, DeliversWhatFitsAndRefusesTheRestNamingTheLimit) {
    const BodyLimitCase& want = GetParam();
    const Bytes body(want.bodyBytes, 'b');
    TestResponse reply = TestResponse::bytes(200, body, "application/octet-stream");
    if (want.chunked) {
        // Chunked: no Content-Length, so the limit can only be found while counting the bytes
        // read.
        reply.headers.add("Transfer-Encoding", "chunked");
    }
    server.route("/body", reply);
    HTTPRequest request = HTTPRequest::get(server.url("/body"));
    request.maxBodyBytes = want.limit;
    Outcome outcome = sendAndWait(request);

    if (want.delivered) {
        ASSERT_TRUE(outcome.result->ok()) << outcome.result->error().description;
        EXPECT_EQ(outcome.result->value().body, body);
    } else {
        ASSERT_FALSE(outcome.result->ok());
        EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::tooLarge);
        // 64 * 1024 bytes is named "64 KiB" in the description.
        EXPECT_EQ(outcome.result->error().description, "The answer is larger than the limit of 64 KiB.");
    }
}

// Exactly the limit passes and one byte over fails, declared or chunked; 0 bytes passes, and
// without a limit 3 MiB comes through.
INSTANTIATE_TEST_SUITE_P(
    Answers, HTTPBodyLimitTest,
    ::testing::Values(BodyLimitCase{"ExactlyTheLimit", 64 * 1024, false, 64 * 1024, true},
                      BodyLimitCase{"ExactlyTheLimitChunked", 64 * 1024, true, 64 * 1024, true},
                      BodyLimitCase{"OneByteOverDeclared", 64 * 1024 + 1, false, 64 * 1024, false},
                      BodyLimitCase{"OneByteOverChunked", 64 * 1024 + 1, true, 64 * 1024, false},
                      BodyLimitCase{"FarOverDeclared", 3 * 1024 * 1024, false, 64 * 1024, false},
                      BodyLimitCase{"EmptyUnderALimit", 0, false, 64 * 1024, true},
                      BodyLimitCase{"LargeWithoutALimit", 3 * 1024 * 1024, true, std::nullopt, true}),
    [](const ::testing::TestParamInfo<BodyLimitCase>& param) { return std::string(param.param.name); });

TEST_F(HTTPClientTest, ABodyThatNeverEndsFailsOnceItPassesTheLimit) {
    // Only a client that counts while the body streams in can answer this request at all.
    server.endlessRoute("/endless", TestResponse::text(200, "", "text/plain"), Bytes(16 * 1024, 'e'));
    HTTPRequest request = HTTPRequest::get(server.url("/endless"));
    request.maxBodyBytes = 1024 * 1024;
    Outcome outcome = sendAndWait(request);

    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::tooLarge);
    // 1024 * 1024 bytes is named "1 MiB".
    EXPECT_EQ(outcome.result->error().description, "The answer is larger than the limit of 1 MiB.");
    // The client stopped reading: what the server could hand over is the limit plus what the
    // socket buffers held, far from the endless stream it offered.
    EXPECT_LT(server.streamedBytes(), 64u * 1024 * 1024);

    // The client goes on answering after a dropped connection.
    server.route("/after", TestResponse::text(200, "fine"));
    // After the endless answer's connection is dropped, a new request still gets an answer.
    Outcome after = sendAndWait(HTTPRequest::get(server.url("/after")));
    ASSERT_TRUE(after.result->ok());
    EXPECT_EQ(after.result->value().text().value(), "fine");
}

TEST_F(HTTPClientTest, DownloadDataRefusesABodyOverItsLimit) {
    server.route("/big.png", TestResponse::bytes(200, Bytes(2048, 0x42), "image/png"));
    std::optional<HTTPResult<Bytes>> big;
    std::optional<HTTPResult<Bytes>> unlimited;
    // The third argument is the byte limit: 2048 bytes against 1024 fails, while the second call,
    // with no limit, gets all of them.
    client.downloadData(server.url("/big.png"), [&](HTTPResult<Bytes> result) { big = std::move(result); }, 1024);
    client.downloadData(server.url("/big.png"), [&](HTTPResult<Bytes> result) { unlimited = std::move(result); });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return big && unlimited; }, waitSeconds));
    ASSERT_FALSE(big->ok());
    EXPECT_EQ(big->error().kind, HTTPError::Kind::tooLarge);
    // 1024 bytes is named "1 KiB".
    EXPECT_EQ(big->error().description, "The answer is larger than the limit of 1 KiB.");
    ASSERT_TRUE(unlimited->ok());
    EXPECT_EQ(unlimited->value().size(), 2048u);
}

TEST_F(HTTPClientTest, ABodyCutShortIsATransportFailure) {
    // The server sends 1200 of the 5000 bytes and stops, so the body ends short of its declared
    // length.
    server.truncatedRoute("/cut", TestResponse::text(200, std::string(5000, 'c')), 1200);
    Outcome outcome = sendAndWait(HTTPRequest::get(server.url("/cut")));
    ASSERT_FALSE(outcome.result->ok());
    EXPECT_EQ(outcome.result->error().kind, HTTPError::Kind::transport);
    EXPECT_FALSE(outcome.result->error().description.empty());
}

TEST_F(HTTPClientTest, DestroyingTheClientAbandonsItsRequests) {
    server.holdRoute("/held");
    bool called = false;
    {
        HTTPClient shortLived;
        shortLived.get(server.url("/held"), [&](HTTPResult<HTTPResponse>) { called = true; });
        // Waits until the request is at the server, so the client is destroyed while the request
        // is under way.
        ASSERT_TRUE(MainQueue::shared().runUntil([&] { return server.requestCount() > 0; }, waitSeconds));
    }
    // Runs the queue for 50 ms with a condition that never holds, giving any stray completion time
    // to be queued, then drains it.
    MainQueue::shared().runUntil([] { return false; }, 0.05);
    MainQueue::shared().drain();
    EXPECT_FALSE(called);
}

TEST_F(HTTPClientTest, RequestsInFlightTogetherEachGetTheirOwnAnswer) {
    server.route("/one", TestResponse::text(200, "1"));
    server.route("/two", TestResponse::text(500, "2"));
    std::map<std::string, std::string> answers;
    for (const char* path : {"/one", "/two"}) {
        // Each completion writes under its own path, so crossed answers would show as a wrong
        // status and text pair.
        client.get(server.url(path), [&answers, path](HTTPResult<HTTPResponse> result) {
            answers[path] = std::to_string(result.value().statusCode) + ":" + result.value().text().value();
        });
    }
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return answers.size() == 2; }, waitSeconds));
    EXPECT_EQ(answers["/one"], "200:1");
    EXPECT_EQ(answers["/two"], "500:2");
}

TEST_F(HTTPClientTest, ARequestDoesNotQueueBehindSlowOnesToTheSameHost) {
    // As at the app's start: the token and the language list are slow to come, a generation and
    // a couple of images are asked for meanwhile, all from one host.
    server.holdRoute("/slow");
    server.route("/quick", TestResponse::text(200, "quick"));
    int slowAnswers = 0;
    // Four held requests take up connections to the same host; the quick one must not wait for one
    // of them to free up.
    for (int i = 0; i < 4; ++i) {
        client.get(server.url("/slow"), [&slowAnswers](HTTPResult<HTTPResponse>) { ++slowAnswers; });
    }
    std::optional<HTTPResult<HTTPResponse>> quick;
    client.get(server.url("/quick"), [&quick](HTTPResult<HTTPResponse> result) { quick = std::move(result); });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return quick.has_value(); }, waitSeconds))
        << "the request waited for a free connection; " << server.requestCount() << " requests reached the server";
    EXPECT_EQ(quick->value().text().value(), "quick");
    // All five requests reached the server while the four slow ones were still held, so they were
    // sent together, not queued.
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return server.requestCount() == 5; }, waitSeconds))
        << "every slow request is on its way too";
    EXPECT_EQ(slowAnswers, 0);
}

TEST_F(HTTPClientTest, DownloadDataGivesTheBodyWhateverTheStatus) {
    const Bytes image = {0x89, 'P', 'N', 'G', 0x00, 0x01};
    server.route("/image.png", TestResponse::bytes(200, image, "image/png"));
    RefusingPort refusing;

    std::vector<HTTPResult<Bytes>> results;
    client.downloadData(server.url("/image.png"), [&](HTTPResult<Bytes> result) { results.push_back(result); });
    client.downloadData(server.url("/missing.png"), [&](HTTPResult<Bytes> result) { results.push_back(result); });
    client.downloadData(refusing.url("/x.png"), [&](HTTPResult<Bytes> result) { results.push_back(result); });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return results.size() == 3; }, waitSeconds));

    int ok = 0;
    for (const HTTPResult<Bytes>& result : results) {
        if (result.ok()) {
            ++ok;
            // An ok result is either the image or the empty body of the 404 for the unrouted path.
            EXPECT_TRUE(result.value() == image || result.value().empty());
        } else {
            EXPECT_EQ(result.error().kind, HTTPError::Kind::transport);
        }
    }
    // Two answers, 200 and 404, plus one transport failure from the refused port.
    EXPECT_EQ(ok, 2);
}

TEST_F(HTTPClientTest, TheSharedClientIsOneInstance) {
    // shared() returns the same object on every call.
    EXPECT_EQ(&HTTPClient::shared(), &HTTPClient::shared());
    server.route("/shared", TestResponse::text(200, "s"));
    std::optional<std::string> text;
    HTTPClient::shared().get(server.url("/shared"), [&](HTTPResult<HTTPResponse> result) {
        // value() is read without checking ok(), so this test expects the request to succeed.
        text = result.value().text().value();
    });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return text.has_value(); }, waitSeconds));
    EXPECT_EQ(*text, "s");
}

}  // namespace
}  // namespace platform::net
