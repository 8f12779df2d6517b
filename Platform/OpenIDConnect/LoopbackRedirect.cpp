#include "Platform/OpenIDConnect/LoopbackRedirect.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::openidconnect {

namespace {

constexpr const char* callbackPath = "/callback";

// Every caller passes fixed text, which goes into the page unescaped; SOUP_MEMORY_COPY lets the
// local page string go when this returns.
void respond(SoupServerMessage* message, guint status, const std::string& heading, const std::string& text) {
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + heading +
                             "</title></head><body style=\"font:16px system-ui,sans-serif;margin:3em;\"><h1>" +
                             heading + "</h1><p>" + text + "</p></body></html>";
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(), page.size());
}

// A query part, form-decoded ("+" is a blank) with every byte kept: a NUL byte in a value must
// not cut it short, or a state followed by "%00" and anything would pass for the state.
std::optional<std::string> formDecoded(std::string_view part) {
    std::string text(part);
    // Plus signs become blanks before unescaping, so an escaped "%2B" still decodes to a plus:
    // "x%2By+z" gives "x+y z".
    std::replace(text.begin(), text.end(), '+', ' ');
    GBytes* bytes = g_uri_unescape_bytes(text.c_str(), static_cast<gssize>(text.size()), nullptr, nullptr);
    // A malformed escape such as "%zz" gives no bytes, and the caller drops the whole part.
    if (bytes == nullptr) {
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string decoded(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return decoded;
}

// The request's query as names and values; of a name given twice the last value counts, and a
// part that does not decode is left out.
LoopbackRedirect::Parameters parametersOf(SoupServerMessage* message) {
    LoopbackRedirect::Parameters parameters;
    GUri* uri = soup_server_message_get_uri(message);
    const char* query = uri != nullptr ? g_uri_get_query(uri) : nullptr;
    std::string_view rest = query != nullptr ? query : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t equals = part.find('=');
        auto name = formDecoded(part.substr(0, equals));
        // A part without "=" is a name with an empty value: "a=1&flag&&b=2" gives a "1", flag ""
        // and b "2", the empty part being skipped.
        auto value = equals == std::string_view::npos ? std::optional<std::string>("") : formDecoded(part.substr(equals + 1));
        if (name && value && !part.empty()) {
            parameters[*name] = *value;
        }
    }
    return parameters;
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(std::string expectedState, Handler handler)
    : expectedState_(std::move(expectedState)), handler_(std::move(handler)),
      server_(soup_server_new("server-header", "pravix-sign-in", nullptr)) {
    soup_server_add_handler(server_, callbackPath, &LoopbackRedirect::handle, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free port; on failure port_ stays 0, so ok() reports false
    // and problem_ says why.
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        problem_ = std::string("cannot listen on 127.0.0.1: ") + (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return;
    }
    GSList* uris = soup_server_get_uris(server_);
    if (uris != nullptr) {
        port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    }
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackRedirect::~LoopbackRedirect() {
    *alive_ = false;
    close();
    g_object_unref(server_);
}

std::string LoopbackRedirect::redirectURI() const {
    return "http://127.0.0.1:" + std::to_string(port_) + callbackPath;
}

void LoopbackRedirect::close() {
    // Set first, so a request still reaching handle afterwards is answered as not this sign-in.
    answered_ = true;
    soup_server_disconnect(server_);
}

void LoopbackRedirect::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                              void* data) {
    auto* self = static_cast<LoopbackRedirect*>(data);
    if (std::string(path) != callbackPath) {
        respond(message, SOUP_STATUS_NOT_FOUND, "Not found", "Nothing here.");
        return;
    }
    Parameters parameters = parametersOf(message);
    // A missing state reads as an empty string here; once one answer was accepted, even a repeat
    // of the same redirect is refused.
    if (self->answered_ || parameters["state"] != self->expectedState_) {
        respond(message, SOUP_STATUS_BAD_REQUEST, "Not this sign-in",
                "This page does not belong to a sign-in the app is waiting for.");
        return;
    }
    self->answered_ = true;
    if (parameters.count("error") != 0) {
        respond(message, SOUP_STATUS_OK, "Sign-in not completed", "You can close this window and return to the app.");
    } else {
        respond(message, SOUP_STATUS_OK, "Signed in", "You can close this window and return to the app.");
    }
    // The handler runs later on the main queue, not inside the server callback; the copied alive_
    // pointer outlives this object, and self is used only while it reads true.
    platform::dispatch::MainQueue::shared().async(
        [alive = self->alive_, self, parameters = std::move(parameters)]() mutable {
            if (*alive) {
                self->handler_(std::move(parameters));
            }
        });
}

}  // namespace platform::openidconnect
