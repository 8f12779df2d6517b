#include "Platform/OpenIDConnect/LoopbackRedirect.h"

#include <libsoup/soup.h>

#include <utility>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::openidconnect {

namespace {

constexpr const char* callbackPath = "/callback";

void respond(SoupServerMessage* message, guint status, const std::string& heading, const std::string& text) {
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + heading +
                             "</title></head><body style=\"font:16px system-ui,sans-serif;margin:3em;\"><h1>" +
                             heading + "</h1><p>" + text + "</p></body></html>";
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(), page.size());
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(std::string expectedState, Handler handler)
    : expectedState_(std::move(expectedState)), handler_(std::move(handler)),
      server_(soup_server_new("server-header", "pravix-sign-in", nullptr)) {
    soup_server_add_handler(server_, callbackPath, &LoopbackRedirect::handle, this, nullptr);
    GError* error = nullptr;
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
    answered_ = true;
    soup_server_disconnect(server_);
}

void LoopbackRedirect::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                              void* data) {
    auto* self = static_cast<LoopbackRedirect*>(data);
    if (std::string(path) != callbackPath) {
        respond(message, SOUP_STATUS_NOT_FOUND, "Not found", "Nothing here.");
        return;
    }
    Parameters parameters;
    if (query != nullptr) {
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, query);
        while (g_hash_table_iter_next(&iter, &key, &value)) {
            parameters[static_cast<const char*>(key)] = value != nullptr ? static_cast<const char*>(value) : "";
        }
    }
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
    platform::dispatch::MainQueue::shared().async(
        [alive = self->alive_, self, parameters = std::move(parameters)]() mutable {
            if (*alive) {
                self->handler_(std::move(parameters));
            }
        });
}

}  // namespace platform::openidconnect
