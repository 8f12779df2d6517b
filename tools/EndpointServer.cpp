/*
 * Serves a fixed set of HTTP endpoints from a loopback libsoup server. Every request enters
 * through the static handle() callback and goes to route(). route() first offers the request to
 * each registered OpenIDProvider, then matches method and path against the token, generation,
 * language-data, legal-page and sample-image endpoints. The token, generation and language-data
 * answers pass through answerSuccess(), where a fault set with setFault() can replace the normal
 * 200 answer. The server object is created in the constructor and disconnected and released in the
 * destructor.
 */
#include "tools/EndpointServer.h"

#include "tools/OpenIDProvider.h"
#include "tools/SampleContent.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <random>

namespace tools {

namespace {

// The body is copied into the message (SOUP_MEMORY_COPY), so callers may pass temporaries. The
// null reason phrase leaves libsoup's default text for the status.
void respond(SoupServerMessage* message, guint status, const char* contentType, const std::string& body) {
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, contentType, SOUP_MEMORY_COPY, body.data(), body.size());
}

// Flattens the request body into one GBytes, copies it into a string and releases the GBytes. An
// absent or empty body gives an empty string.
std::string requestBody(SoupServerMessage* message) {
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text = data != nullptr ? std::string(data, size) : std::string();
    g_bytes_unref(bytes);
    return text;
}

// The query table is null when the request had no query string. A null table and a missing key
// both give an empty string, so callers compare the result directly.
std::string queryValue(GHashTable* query, const char* key) {
    if (query == nullptr) {
        return {};
    }
    const auto* value = static_cast<const char*>(g_hash_table_lookup(query, key));
    return value != nullptr ? value : std::string();
}

// Gives "dev." followed by 32 lowercase hex digits, each from one random_device draw modulo 16: 36
// characters in all.
std::string randomToken() {
    std::random_device device;
    std::string token = "dev.";
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        token += digits[device() % 16];
    }
    return token;
}

}  // namespace

// A null path makes handle() receive every request; this object is passed as user data and cast
// back there.
EndpointServer::EndpointServer(std::string accessKey)
    : accessKey_(std::move(accessKey)), server_(soup_server_new("server-header", "pravix-endpoints", nullptr)) {
    soup_server_add_handler(server_, nullptr, &EndpointServer::handle, this, nullptr);
}

EndpointServer::~EndpointServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
}

// Binds only the IPv4 loopback address. With port 0 the system chooses one, and the bound port is
// read back from the first URI the server reports. On failure, error holds the GError text, or a
// fixed text when there is none.
std::uint16_t EndpointServer::listen(std::uint16_t port, std::string& error) {
    GError* gerror = nullptr;
    if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &gerror)) {
        error = gerror != nullptr ? gerror->message : "cannot listen";
        g_clear_error(&gerror);
        return 0;
    }
    GSList* uris = soup_server_get_uris(server_);
    std::uint16_t bound = 0;
    if (uris != nullptr) {
        bound = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    }
    // soup_server_get_uris returns a new list holding new GUri references, so both the list and
    // each entry are freed here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return bound;
}

void EndpointServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                            void* self) {
    const char* method = soup_server_message_get_method(message);
    std::cout << "endpoint: " << method << " " << path << std::endl;
    static_cast<EndpointServer*>(self)->route(message, path, query);
}

void EndpointServer::serve(std::shared_ptr<OpenIDProvider> provider) { providers_.push_back(std::move(provider)); }

// Offers the request to the providers in the order serve() added them. The first provider that
// claims the path answers, even with its own 404, and no later route is tried. A non-empty
// location becomes the redirect's Location header.
bool EndpointServer::answerSignIn(SoupServerMessage* message, const std::string& path) {
    for (const auto& provider : providers_) {
        const char* rawQuery = g_uri_get_query(soup_server_message_get_uri(message));
        auto answer = provider->handle(
            {soup_server_message_get_method(message), path, rawQuery != nullptr ? rawQuery : "", requestBody(message)});
        if (answer) {
            if (!answer->location.empty()) {
                soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                             answer->location.c_str());
            }
            respond(message, static_cast<guint>(answer->status), answer->contentType.c_str(), answer->body);
            return true;
        }
    }
    return false;
}

// Sign-in providers are asked first, so a provider whose path overlaps a route below takes the
// request.
void EndpointServer::route(SoupServerMessage* message, const std::string& path, GHashTable* query) {
    const std::string method = soup_server_message_get_method(message);
    if (answerSignIn(message, path)) {
        return;
    }
    if (method == "POST" && path == "/jwtimage/verification2.php") {
        answerToken(message);
    } else if (method == "POST" && path == "/today/experiments/Q83/velmorAPI.php") {
        answerGeneration(message, query);
    } else if (method == "GET" && path == "/QORV/grid.php") {
        answerSuccess(message, FaultyEndpoint::language, "application/json",
                      languageAnswer_ ? *languageAnswer_ : onboardingDataJson());
    } else if (method == "GET" && (path == "/wellness/terms.php" || path == "/wellness/privacy.php")) {
        const std::string which = path == "/wellness/terms.php" ? "terms" : "privacy";
        GUri* uri = soup_server_message_get_uri(message);
        const char* rawQuery = g_uri_get_query(uri);
        respond(message, SOUP_STATUS_OK, "text/html; charset=utf-8",
                legalPageHtml(which, rawQuery != nullptr ? rawQuery : ""));
    } else if (method == "GET" && path.rfind("/images/sample-", 0) == 0 && path.size() > 19 &&
               path.compare(path.size() - 4, 4, ".png") == 0) {
        // "/images/sample-" is 15 characters and ".png" is 4, so size > 19 leaves at least one
        // character between them. "/images/sample-42.png" (21 characters) gives substr(15, 2) =
        // "42".
        const std::string number = path.substr(15, path.size() - 19);
        // Only one to three decimal digits pass, which keeps std::stoi in range and rejects signs
        // and spaces.
        if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) {
            respond(message, SOUP_STATUS_NOT_FOUND, "text/plain", "not found");
            return;
        }
        auto png = samplePng(std::stoi(number), 320, 320);
        if (!png) {
            respond(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "text/plain", "cannot make the image");
            return;
        }
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        soup_server_message_set_response(message, "image/png", SOUP_MEMORY_COPY,
                                         reinterpret_cast<const char*>(png->data()), png->size());
    } else {
        respond(message, SOUP_STATUS_NOT_FOUND, "text/plain", "not found");
    }
}

// The body must be a JSON object with a string "username". parse is called with exceptions off, so
// a bad body yields a discarded value; that value is not an object and gets the 400.
void EndpointServer::answerToken(SoupServerMessage* message) {
    const auto request = nlohmann::json::parse(requestBody(message), nullptr, false);
    if (!request.is_object() || !request.contains("username") || !request["username"].is_string()) {
        respond(message, SOUP_STATUS_BAD_REQUEST, "application/json",
                R"({"status":"error","message":"username missing"})");
        return;
    }
    const nlohmann::json answer = {{"status", "success"}, {"token", randomToken()}};
    answerSuccess(message, FaultyEndpoint::token, "application/json", answer.dump());
}

// Checks run in this order: the fixed processType and c items (400), then u against the access key
// when one is set (403), then the body (400). Only a string at details.PARAMS.query with
// details.API equal to "fn-recipe" reaches the generator.
void EndpointServer::answerGeneration(SoupServerMessage* message, GHashTable* query) {
    if (queryValue(query, "processType") != "createMagicUI" || queryValue(query, "c") != "dovrel-apps") {
        respond(message, SOUP_STATUS_BAD_REQUEST, "text/plain", "unknown process");
        return;
    }
    if (!accessKey_.empty() && queryValue(query, "u") != accessKey_) {
        respond(message, SOUP_STATUS_FORBIDDEN, "text/plain", "access denied");
        return;
    }
    const auto request = nlohmann::json::parse(requestBody(message), nullptr, false);
    const nlohmann::json* prompt = nullptr;
    if (request.is_object() && request.contains("details")) {
        const auto& details = request["details"];
        if (details.is_object() && details.value("API", "") == "fn-recipe" && details.contains("PARAMS") &&
            details["PARAMS"].is_object() && details["PARAMS"].contains("query")) {
            prompt = &details["PARAMS"]["query"];
        }
    }
    if (prompt == nullptr || !prompt->is_string()) {
        respond(message, SOUP_STATUS_BAD_REQUEST, "text/plain", "query missing");
        return;
    }
    answerSuccess(message, FaultyEndpoint::generation, "text/plain; charset=utf-8",
                  generatedRecipeText(prompt->get<std::string>()));
}

// With a fault set, answerWithFault answers first. If it reports false, the normal 200 with body
// is sent.
void EndpointServer::answerSuccess(SoupServerMessage* message, FaultyEndpoint endpoint, const std::string& contentType,
                                   const std::string& body) {
    if (fault_ && answerWithFault(message, *fault_, endpoint, contentType, body)) {
        return;
    }
    respond(message, SOUP_STATUS_OK, contentType.c_str(), body);
}

}  // namespace tools
