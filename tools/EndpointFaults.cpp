/*
 * Maps fault names to EndpointFault values and turns a success answer (content type and body) into
 * a broken one on a libsoup server message. answerWithFault picks one respond helper per fault.
 * Most helpers just set a status and body. The truncated one takes over the connection and writes
 * raw bytes. The slow one pauses the message and answers later from a GLib timeout. A false return
 * means the message was left untouched for the caller to answer.
 */
#include "tools/EndpointFaults.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace tools {

namespace {

// How long respondLate keeps a message paused before answering.
constexpr guint slowAnswerMilliseconds = 4000;

struct Named {
    const char* name;
    EndpointFault fault;
};

// endpointFaultNamed searches this table in order; endpointFaultNames spells out the same names by
// hand.
constexpr std::array<Named, 8> names = {{
    {"refused", EndpointFault::refused},
    {"slow", EndpointFault::slow},
    {"server-error", EndpointFault::serverError},
    {"empty", EndpointFault::empty},
    {"truncated", EndpointFault::truncated},
    {"not-json", EndpointFault::notJson},
    {"wrong-shape", EndpointFault::wrongShape},
    {"oversized", EndpointFault::oversized},
}};

void respond(SoupServerMessage* message, guint status, const std::string& contentType, const std::string& body) {
    soup_server_message_set_status(message, status, nullptr);
    // SOUP_MEMORY_COPY means body need not outlive this call.
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

// Sent in chunks with no declared length, so the app can only find the size while it reads.
void respondChunked(SoupServerMessage* message, const std::string& contentType, const std::string& body) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(headers, "Content-Type", contentType.c_str());
    SoupMessageBody* out = soup_server_message_get_response_body(message);
    // The body goes out in 256 KiB pieces: an 8 MiB body becomes 32 chunks, and std::min sizes the
    // last, shorter one.
    constexpr std::size_t chunk = 256 * 1024;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        soup_message_body_append(out, SOUP_MEMORY_COPY, body.data() + at, std::min(chunk, body.size() - at));
    }
    soup_message_body_complete(out);
}

// The head promises the whole body; half of it follows on the connection, which then closes.
void respondTruncated(SoupServerMessage* message, const std::string& contentType, const std::string& body) {
    // For a 10-byte body the head declares Content-Length 10, and only the first 5 bytes follow.
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2);
    // Once the connection is stolen libsoup sends nothing for this message, so these raw bytes are
    // the whole reply; the stream is closed before its reference is dropped.
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_output_stream_write_all(g_io_stream_get_output_stream(connection), raw.data(), raw.size(), nullptr, nullptr,
                              nullptr);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
}

struct LateAnswer {
    SoupServerMessage* message;
    std::string contentType;
    std::string body;
};

void respondLate(SoupServerMessage* message, const std::string& contentType, const std::string& body) {
    // Pausing stops libsoup from replying when the handler returns; the timeout sets the answer
    // and then unpauses.
    soup_server_message_pause(message);
    // The message gets an extra reference and the strings are copied, because the caller's
    // arguments are gone when the timeout fires; the destroy callback releases both.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, slowAnswerMilliseconds,
        [](gpointer data) -> gboolean {
            auto* late = static_cast<LateAnswer*>(data);
            respond(late->message, SOUP_STATUS_OK, late->contentType, late->body);
            soup_server_message_unpause(late->message);
            // Runs once: removing the source makes GLib call the destroy callback.
            return G_SOURCE_REMOVE;
        },
        new LateAnswer{SOUP_SERVER_MESSAGE(g_object_ref(message)), contentType, body},
        [](gpointer data) {
            auto* late = static_cast<LateAnswer*>(data);
            g_object_unref(late->message);
            delete late;
        });
}

// An answer of the endpoint's own shape, twice the size the app reads of it.
std::string oversizedBody(FaultyEndpoint endpoint, const std::string& body) {
    // The token answer carries a 128 KiB token, the language answer gets 2 MiB of padding added to
    // its own JSON, and the generation answer repeats body until it reaches 8 MiB.
    switch (endpoint) {
        case FaultyEndpoint::token:
            return nlohmann::json{{"status", "success"}, {"token", std::string(128 * 1024, 't')}}.dump();
        case FaultyEndpoint::language: {
            nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
            answer["padding"] = std::string(2 * 1024 * 1024, 'p');
            return answer.dump();
        }
        case FaultyEndpoint::generation:
            break;
    }
    std::string text;
    while (text.size() < 8u * 1024 * 1024) {
        text += body;
    }
    return text;
}

}  // namespace

std::optional<EndpointFault> endpointFaultNamed(std::string_view name) {
    for (const Named& entry : names) {
        if (name == entry.name) {
            return entry.fault;
        }
    }
    return std::nullopt;
}

const char* endpointFaultNames() {
    return "refused, slow, server-error, empty, truncated, not-json, wrong-shape, oversized";
}

bool answerWithFault(SoupServerMessage* message, EndpointFault fault, FaultyEndpoint endpoint,
                     const std::string& contentType, const std::string& body) {
    const bool generation = endpoint == FaultyEndpoint::generation;
    switch (fault) {
        case EndpointFault::refused:
            return false;
        case EndpointFault::slow:
            respondLate(message, contentType, body);
            return true;
        case EndpointFault::serverError:
            // The success body is kept, so only the 503 status marks the failure.
            respond(message, SOUP_STATUS_SERVICE_UNAVAILABLE, contentType, body);
            return true;
        case EndpointFault::empty:
            respond(message, SOUP_STATUS_OK, contentType, "");
            return true;
        case EndpointFault::truncated:
            respondTruncated(message, contentType, body);
            return true;
        case EndpointFault::notJson:
            if (generation) {
                respond(message, SOUP_STATUS_OK, contentType, "\xC3\x28 \xFF\xFE");
            } else {
                respond(message, SOUP_STATUS_OK, "text/html; charset=utf-8",
                        "<html><body><h1>Service temporarily unavailable</h1></body></html>");
            }
            return true;
        case EndpointFault::wrongShape:
            if (endpoint == FaultyEndpoint::token) {
                respond(message, SOUP_STATUS_OK, contentType, R"({"status":"success","token":42})");
            } else if (endpoint == FaultyEndpoint::language) {
                const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
                // The object is replaced by its "languages" array, or by an empty array when that
                // key is missing.
                respond(message, SOUP_STATUS_OK, contentType, answer.value("languages", nlohmann::json::array()).dump());
            } else {
                // The generation has no JSON to misshape, so its message is left for the caller.
                return false;
            }
            return true;
        case EndpointFault::oversized:
            respondChunked(message, contentType, oversizedBody(endpoint, body));
            return true;
    }
    return false;
}

}  // namespace tools
