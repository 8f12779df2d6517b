#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/EndpointFaults.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

namespace tools {

class OpenIDProvider;

// Answers the maker's endpoints on loopback: the launch token, the recipe generation, the onboarding
// and language data, the two legal pages and a few sample images. Runs on the default GLib main context.
class EndpointServer {
public:
    // accessKey: the value the generation endpoint expects in its "u" query item; empty accepts any.
    explicit EndpointServer(std::string accessKey);
    ~EndpointServer();
    EndpointServer(const EndpointServer&) = delete;
    EndpointServer& operator=(const EndpointServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0 with `error` filled.
    std::uint16_t listen(std::uint16_t port, std::string& error);
    // Also answers the paths below the provider's issuer.
    void serve(std::shared_ptr<OpenIDProvider> provider);

    // From now on the token, generation and language data endpoints answer with this fault.
    void setFault(EndpointFault fault) { fault_ = fault; }
    // From now on the language data endpoint answers `body` in place of its sample list.
    void setLanguageAnswer(std::string body) { languageAnswer_ = std::move(body); }

private:
    static void handle(SoupServer* server, SoupServerMessage* message, const char* path,
                       GHashTable* query, void* self);
    void route(SoupServerMessage* message, const std::string& path, GHashTable* query);
    void answerToken(SoupServerMessage* message);
    void answerGeneration(SoupServerMessage* message, GHashTable* query);
    // The success of one of the three endpoints, or what the fault makes of it.
    void answerSuccess(SoupServerMessage* message, FaultyEndpoint endpoint, const std::string& contentType,
                       const std::string& body);

    bool answerSignIn(SoupServerMessage* message, const std::string& path);

    std::string accessKey_;
    std::optional<EndpointFault> fault_;
    std::optional<std::string> languageAnswer_;
    SoupServer* server_;
    std::vector<std::shared_ptr<OpenIDProvider>> providers_;
};

}  // namespace tools
