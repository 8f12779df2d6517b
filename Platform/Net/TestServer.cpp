/*
 * Runs a loopback HTTP server for tests on its own thread with a private GLib main context. The
 * constructor starts that thread and blocks until the thread reports through a promise whether
 * listening worked. Each incoming request is recorded, looked up by exact path and answered
 * according to its route's kind: a handler's response, a pause that never answers, an endless or
 * dripping chunked body, or a truncated answer written by hand. Routes and records are shared
 * between the caller's thread and the server thread under mutex_, and streamed_ is atomic.
 * Destruction posts a quit to the server's loop and joins the thread.
 */
#include "Platform/Net/TestServer.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace platform::net {

// Copies the characters into Bytes unchanged; the content type defaults to "text/plain".
TestResponse TestResponse::text(int status, std::string_view body, std::string contentType) {
    return bytes(status, Bytes(body.begin(), body.end()), std::move(contentType));
}

TestResponse TestResponse::json(int status, std::string_view body) {
    return text(status, body, "application/json");
}

// The extra headers stay empty; callers add them to the returned value.
TestResponse TestResponse::bytes(int status, Bytes body, std::string contentType) {
    TestResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

namespace {

// One shape for every route kind; which fields matter depends on kind. Only answer routes use
// handler.
struct Route {
    enum class Kind { answer, hold, endless, dripping, truncated };
    Kind kind = Kind::answer;
    TestServer::Handler handler;
    TestResponse head;        // endless and truncated routes
    Bytes chunk;              // endless and dripping routes
    std::chrono::milliseconds interval{0};  // dripping routes
    std::size_t sentBytes = 0;  // truncated routes
};

// Copies each header pair in the order libsoup visits them.
HTTPHeaders headersOf(SoupMessageHeaders* soupHeaders) {
    HTTPHeaders headers;
    soup_message_headers_foreach(
        soupHeaders,
        [](const char* name, const char* value, gpointer data) { static_cast<HTTPHeaders*>(data)->add(name, value); },
        &headers);
    return headers;
}

// The path comes from the request URI as given, an absent query becomes an empty string, and an
// empty body leaves request.body empty.
RecordedRequest recordOf(SoupServerMessage* message) {
    RecordedRequest request;
    request.method = soup_server_message_get_method(message);
    GUri* uri = soup_server_message_get_uri(message);
    request.path = g_uri_get_path(uri);
    const char* query = g_uri_get_query(uri);
    request.query = query != nullptr ? query : "";
    request.headers = headersOf(soup_server_message_get_request_headers(message));
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
    if (size > 0) {
        request.body.assign(data, data + size);
    }
    g_bytes_unref(body);
    return request;
}

// Headers are appended in order, and a non-empty contentType then replaces any Content-Type that
// the headers field supplied.
void setHead(SoupServerMessage* message, const TestResponse& response) {
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers.fields()) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (!response.contentType.empty()) {
        soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
    }
}

// Truncating first leaves exactly response.body as the body.
void answer(SoupServerMessage* message, const TestResponse& response) {
    setHead(message, response);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_truncate(body);
    if (!response.body.empty()) {
        soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data(), response.body.size());
    }
    // A chunked answer ends only once its body is marked complete.
    soup_message_body_complete(body);
}

// Writes a whole HTTP/1.1 answer by hand on the stolen connection: the head promises the full
// body, only `sentBytes` of it follow, then the connection closes.
void answerTruncated(SoupServerMessage* message, const TestResponse& response, std::size_t sentBytes) {
    // For example, a 1000-byte body with sentBytes 300 sends "Content-Length: 1000" followed by
    // 300 body bytes; a sentBytes above the body size sends the whole body.
    std::string raw = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      soup_status_get_phrase(static_cast<guint>(response.status)) + "\r\n";
    for (const auto& [name, value] : response.headers.fields()) {
        raw += name + ": " + value + "\r\n";
    }
    if (!response.contentType.empty()) {
        raw += "Content-Type: " + response.contentType + "\r\n";
    }
    raw += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    raw.append(response.body.begin(), response.body.begin() + static_cast<std::ptrdiff_t>(std::min(sentBytes, response.body.size())));
    // Stealing the connection takes it away from libsoup, so libsoup writes no answer of its own;
    // write and close errors are ignored.
    GIOStream* connection = soup_server_message_steal_connection(message);
    GOutputStream* out = g_io_stream_get_output_stream(connection);
    g_output_stream_write_all(out, raw.data(), raw.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
}

}  // namespace

class TestServer::Impl {
public:
    // started lives on this stack frame and the thread holds a reference to it. failure.get()
    // waits until run has set the value, and run does not touch started again after that. An empty
    // string means the server is listening.
    Impl() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
        std::promise<std::string> started;
        std::future<std::string> failure = started.get_future();
        thread_ = std::thread([this, &started] { run(started); });
        std::string why = failure.get();
        if (!why.empty()) {
            std::fprintf(stderr, "TestServer: cannot listen on 127.0.0.1: %s\n", why.c_str());
            std::abort();
        }
    }

    // The idle source carries loop_ as its data, and join waits for run to disconnect the server
    // and drain the context before the loop and context are released.
    ~Impl() {
        // Quitting through a source of the server's own context: a plain g_main_loop_quit could
        // land before the thread has entered g_main_loop_run and be lost.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, context_);
        g_source_unref(quit);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    unsigned port() const { return port_; }

    // Replaces any route at the same path; the next request to that path sees it.
    void setRoute(std::string path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[std::move(path)] = std::move(route);
    }

    // Returns a copy taken under the lock, so the caller can read it while the server keeps
    // recording.
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    std::size_t requestCount() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

    void clearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    // An atomic load; the server thread adds to it without taking mutex_.
    std::size_t streamedBytes() const { return streamed_.load(); }

private:
    // Runs entirely on the server thread and reports exactly once through started, on success or
    // on either failure.
    void run(std::promise<std::string>& started) {
        // The server's sockets attach to the context that is the thread default when it listens.
        g_main_context_push_thread_default(context_);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &Impl::handle, this, nullptr);
        GError* error = nullptr;
        // Port 0 asks for an ephemeral port on the IPv4 loopback address only.
        if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            std::string why = error != nullptr ? error->message : "unknown error";
            g_clear_error(&error);
            g_object_unref(server);
            g_main_context_pop_thread_default(context_);
            // An empty error message is replaced, because the constructor takes an empty string to
            // mean success.
            started.set_value(why.empty() ? "unknown error" : why);
            return;
        }
        GSList* uris = soup_server_get_uris(server);
        // The port comes from the first URI the server reports; no URI leaves port_ at 0, which
        // counts as a failure.
        port_ = uris != nullptr ? static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        // port_ is written before set_value, and the constructor reads it only after get returns,
        // so the promise orders the write before the read.
        started.set_value(port_ != 0 ? "" : "no port");
        if (port_ == 0) {
            g_object_unref(server);
            g_main_context_pop_thread_default(context_);
            return;
        }

        // Blocks until the quit source that the destructor attaches runs.
        g_main_loop_run(loop_);

        soup_server_disconnect(server);
        g_object_unref(server);
        // Let closed connections finish their clean-up before the context goes.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Runs on the server thread. Every request is recorded before its lookup, so unknown paths and
    // held routes are recorded too.
    static void handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // No exception may leave this GLib callback; a failing handler answers 500.
        try {
            RecordedRequest request = recordOf(message);
            Route route;
            bool found = false;
            {
                std::lock_guard lock(self->mutex_);
                self->requests_.push_back(request);
                if (auto it = self->routes_.find(request.path); it != self->routes_.end()) {
                    // The route is copied out so that the handler runs without holding mutex_; a
                    // handler can call setRoute or requests without deadlocking.
                    route = it->second;
                    found = true;
                }
            }
            // Whoever waits for requests on the main thread may sleep in its loop; let it look again.
            g_main_context_wakeup(nullptr);
            if (!found) {
                // Unknown paths get a 404 with an empty body and no Content-Type.
                answer(message, TestResponse{404, {}, {}, {}});
            } else if (route.kind == Route::Kind::hold) {
                // Nothing unpauses this message, so it stays unanswered until the server stops.
                soup_server_message_pause(message);
            } else if (route.kind == Route::Kind::endless) {
                self->streamEndlessly(message, route);
            } else if (route.kind == Route::Kind::dripping) {
                self->drip(message, route);
            } else if (route.kind == Route::Kind::truncated) {
                answerTruncated(message, route.head, route.sentBytes);
            } else {
                answer(message, route.handler(request));
            }
        } catch (...) {
            // Also answers 500 when recording, lookup or answering throws.
            answer(message, TestResponse::text(500, "test route handler threw"));
        }
    }

    // One more chunk each time the last one has been written, for as long as the client reads.
    void streamEndlessly(SoupServerMessage* message, const Route& route) {
        // Each wrote-chunk signal appends another copy and unpauses the message so that it is
        // written, and the body is never marked complete, so the answer never ends. streamed_
        // counts bytes appended to the body, not bytes the client read. The signal connection owns
        // the Stream and deletes it through the destroy notify when the handler is disconnected.
        struct Stream {
            Impl* server;
            Bytes chunk;
            static void append(SoupServerMessage* target, Stream* self) {
                soup_message_body_append(soup_server_message_get_response_body(target), SOUP_MEMORY_COPY,
                                         self->chunk.data(), self->chunk.size());
                self->server->streamed_ += self->chunk.size();
            }
        };
        setHead(message, route.head);
        // Set after setHead, so chunked framing overrides whatever the head's headers said about
        // the length.
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(message), SOUP_ENCODING_CHUNKED);
        auto* stream = new Stream{this, route.chunk};
        Stream::append(message, stream);
        g_signal_connect_data(
            message, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* target, gpointer data) {
                Stream::append(target, static_cast<Stream*>(data));
                soup_server_message_unpause(target);
            }),
            stream, [](gpointer data, GClosure*) { delete static_cast<Stream*>(data); }, G_CONNECT_DEFAULT);
    }

    // One chunk now and one more each interval, on the server's context, until the message ends.
    void drip(SoupServerMessage* message, const Route& route) {
        // Holds its own reference on the message so that the timer can still test it after the
        // exchange ends. The finished and disconnected signals set ended, and the timer stops on
        // its next tick. Copying is deleted because the signal handlers are registered with this
        // address.
        struct Drip {
            Drip(SoupServerMessage* target, Bytes bytes) : message(SOUP_SERVER_MESSAGE(g_object_ref(target))), chunk(std::move(bytes)) {
                for (const char* ending : {"finished", "disconnected"}) {
                    g_signal_connect(message, ending, G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                                         static_cast<Drip*>(data)->ended = true;
                                     }),
                                     this);
                }
            }
            ~Drip() {
                // Handlers are disconnected before the reference is dropped, so a later signal
                // never reaches a deleted Drip.
                g_signal_handlers_disconnect_by_data(message, this);
                g_object_unref(message);
            }
            Drip(const Drip&) = delete;
            Drip& operator=(const Drip&) = delete;

            void append() const {
                soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, chunk.data(),
                                         chunk.size());
            }

            SoupServerMessage* message;
            Bytes chunk;
            bool ended = false;
        };
        setHead(message, route.head);
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(message), SOUP_ENCODING_CHUNKED);
        auto* drip = new Drip(message, route.chunk);
        drip->append();
        // An interval of 0 or below becomes 1 ms. The source runs on the server's context, that is
        // on the server thread, and its destroy notify deletes the Drip once the source is
        // removed.
        GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(route.interval.count(), 1)));
        g_source_set_callback(
            timer,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Drip*>(data);
                if (self->ended) {
                    return G_SOURCE_REMOVE;
                }
                self->append();
                // Unpaused after each append so that libsoup writes the new chunk.
                soup_server_message_unpause(self->message);
                return G_SOURCE_CONTINUE;
            },
            drip, [](gpointer data) { delete static_cast<Drip*>(data); });
        g_source_attach(timer, context_);
        g_source_unref(timer);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    unsigned port_ = 0;  // written before the constructor returns, then only read

    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<RecordedRequest> requests_;
    // Written on the server thread and read from the test thread without the lock.
    std::atomic<std::size_t> streamed_{0};
};

// Returns only once the server is listening; otherwise Impl aborts the process.
TestServer::TestServer() : impl_(std::make_unique<Impl>()) {}

TestServer::~TestServer() = default;

unsigned TestServer::port() const { return impl_->port(); }

// Always the IPv4 loopback address, matching the server's IPv4-only listen.
std::string TestServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::string TestServer::url(std::string_view pathAndQuery) const { return baseURL() + std::string(pathAndQuery); }

void TestServer::route(std::string path, TestResponse response) {
    // The lambda keeps its own copy of response, so every request to the path gets that same
    // answer.
    route(std::move(path), [response](const RecordedRequest&) { return response; });
}

void TestServer::route(std::string path, Handler handler) {
    // An empty handler is replaced with one that returns a default TestResponse: status 200, an
    // empty body and no Content-Type.
    if (!handler) {
        handler = [](const RecordedRequest&) { return TestResponse{}; };
    }
    Route route;
    route.handler = std::move(handler);
    impl_->setRoute(std::move(path), std::move(route));
}

void TestServer::holdRoute(std::string path) {
    Route route;
    route.kind = Route::Kind::hold;
    impl_->setRoute(std::move(path), std::move(route));
}

void TestServer::endlessRoute(std::string path, TestResponse head, Bytes chunk) {
    Route route;
    route.kind = Route::Kind::endless;
    route.head = std::move(head);
    route.chunk = std::move(chunk);
    impl_->setRoute(std::move(path), std::move(route));
}

void TestServer::drippingRoute(std::string path, TestResponse head, Bytes chunk, std::chrono::milliseconds interval) {
    Route route;
    route.kind = Route::Kind::dripping;
    route.head = std::move(head);
    route.chunk = std::move(chunk);
    route.interval = interval;
    impl_->setRoute(std::move(path), std::move(route));
}

// sentBytes is kept as given; answerTruncated caps it at the body's size.
void TestServer::truncatedRoute(std::string path, TestResponse head, std::size_t sentBytes) {
    Route route;
    route.kind = Route::Kind::truncated;
    route.head = std::move(head);
    route.sentBytes = sentBytes;
    impl_->setRoute(std::move(path), std::move(route));
}

std::size_t TestServer::streamedBytes() const { return impl_->streamedBytes(); }

std::vector<RecordedRequest> TestServer::requests() const { return impl_->requests(); }

std::size_t TestServer::requestCount() const { return impl_->requestCount(); }

void TestServer::clearRequests() { impl_->clearRequests(); }

}  // namespace platform::net
