#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

namespace platform::openidconnect {

// The redirect target of a desktop sign-in (RFC 8252, section 7.3): a one-shot HTTP server on
// 127.0.0.1 at a free port, on the main thread's GLib context. The browser lands on its path with
// the provider's answer in the query; a request whose "state" is not this sign-in's is answered
// and ignored, so another local program cannot end the sign-in. The first answer with the right
// state is handed over on the main queue, once, and the browser is told it may close the window.
class LoopbackRedirect {
public:
    // The query of the provider's answer ("code", "state", or "error" and "error_description").
    using Parameters = std::map<std::string, std::string>;
    using Handler = std::function<void(Parameters)>;

    // Listens at once; `ok()` tells whether it could.
    LoopbackRedirect(std::string expectedState, Handler handler);
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    bool ok() const { return port_ != 0; }
    const std::string& problem() const { return problem_; }
    // "http://127.0.0.1:<port>/callback"
    std::string redirectURI() const;
    // Stops listening; the handler is not called after this.
    void close();

private:
    static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                       void* self);

    std::string expectedState_;
    Handler handler_;
    SoupServer* server_ = nullptr;
    std::uint16_t port_ = 0;
    std::string problem_;
    bool answered_ = false;
    // Checked by the queued hand-over: the redirect may be gone by the time it runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::openidconnect
