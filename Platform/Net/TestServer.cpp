#include "Platform/Net/TestServer.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace platform::net {

TestResponse TestResponse::text(int status, std::string_view body, std::string contentType) {
    return bytes(status, Bytes(body.begin(), body.end()), std::move(contentType));
}

TestResponse TestResponse::json(int status, std::string_view body) {
    return text(status, body, "application/json");
}

TestResponse TestResponse::bytes(int status, Bytes body, std::string contentType) {
    TestResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

namespace {

struct Route {
    TestServer::Handler handler;  // empty: hold the request unanswered
};

HTTPHeaders headersOf(SoupMessageHeaders* soupHeaders) {
    HTTPHeaders headers;
    soup_message_headers_foreach(
        soupHeaders,
        [](const char* name, const char* value, gpointer data) { static_cast<HTTPHeaders*>(data)->add(name, value); },
        &headers);
    return headers;
}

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

void answer(SoupServerMessage* message, const TestResponse& response) {
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers.fields()) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (!response.contentType.empty()) {
        soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
    }
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_truncate(body);
    if (!response.body.empty()) {
        soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data(), response.body.size());
    }
}

}  // namespace

class TestServer::Impl {
public:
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

    void setRoute(std::string path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[std::move(path)] = std::move(route);
    }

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

private:
    void run(std::promise<std::string>& started) {
        // The server's sockets attach to the context that is the thread default when it listens.
        g_main_context_push_thread_default(context_);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &Impl::handle, this, nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            std::string why = error != nullptr ? error->message : "unknown error";
            g_clear_error(&error);
            g_object_unref(server);
            g_main_context_pop_thread_default(context_);
            started.set_value(why.empty() ? "unknown error" : why);
            return;
        }
        GSList* uris = soup_server_get_uris(server);
        port_ = uris != nullptr ? static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        started.set_value(port_ != 0 ? "" : "no port");
        if (port_ == 0) {
            g_object_unref(server);
            g_main_context_pop_thread_default(context_);
            return;
        }

        g_main_loop_run(loop_);

        soup_server_disconnect(server);
        g_object_unref(server);
        // Let closed connections finish their clean-up before the context goes.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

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
                    route = it->second;
                    found = true;
                }
            }
            // Whoever waits for requests on the main thread may sleep in its loop; let it look again.
            g_main_context_wakeup(nullptr);
            if (!found) {
                answer(message, TestResponse{404, {}, {}, {}});
            } else if (!route.handler) {
                soup_server_message_pause(message);
            } else {
                answer(message, route.handler(request));
            }
        } catch (...) {
            answer(message, TestResponse::text(500, "test route handler threw"));
        }
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    unsigned port_ = 0;  // written before the constructor returns, then only read

    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<RecordedRequest> requests_;
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {}

TestServer::~TestServer() = default;

unsigned TestServer::port() const { return impl_->port(); }

std::string TestServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::string TestServer::url(std::string_view pathAndQuery) const { return baseURL() + std::string(pathAndQuery); }

void TestServer::route(std::string path, TestResponse response) {
    impl_->setRoute(std::move(path), Route{[response](const RecordedRequest&) { return response; }});
}

void TestServer::route(std::string path, Handler handler) {
    if (!handler) {
        handler = [](const RecordedRequest&) { return TestResponse{}; };
    }
    impl_->setRoute(std::move(path), Route{std::move(handler)});
}

void TestServer::holdRoute(std::string path) { impl_->setRoute(std::move(path), Route{}); }

std::vector<RecordedRequest> TestServer::requests() const { return impl_->requests(); }

std::size_t TestServer::requestCount() const { return impl_->requestCount(); }

void TestServer::clearRequests() { impl_->clearRequests(); }

}  // namespace platform::net
