// pravix-endpoints: serves the maker's endpoints on 127.0.0.1 for local runs and end-to-end tests.
//
//   pravix-endpoints [--port N] [--access-key KEY] [--write-config FILE] [--fault MODE]
//                    [--language-answer FILE] [--sign-in-as JSON | --sign-in-cancel]
//
// --write-config writes an app configuration file (for `pravix --config FILE`) that points the app's
// endpoint base URLs and its Apple and Google sign-in at this server and carries the generation
// access key.
// --fault makes the token, generation and language data endpoints fail in one way (see
// EndpointFaults.h); with "refused" the configuration points them at a port where nothing listens.
// --language-answer: the language data endpoint answers the bytes of FILE (as JSON) instead of its
// sample list, for answers of a shape the sample has not.
// Sign-in: the server is also a local OpenID provider for both sign-ins (issuers <base>/oidc/apple
// and <base>/oidc/google), whose page asks who signs in. --sign-in-as approves every sign-in at once
// as the user it describes, {"name": ..., "email": ..., "account": ..., "picture": <sample image
// number>, "appleState": "authorized" | "revoked" | "notFound" | "transferred"} (every member
// optional); --sign-in-cancel cancels every sign-in. With either, the configuration also tells the
// app to follow the sign-in page itself instead of opening a browser.
#include "tools/EndpointServer.h"
#include "tools/OpenIDProvider.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

// The Base64 text of 32 random bytes. Keys holding "+" or "/" are drawn again: a "+" in a query
// reads as a blank on the way in, and the app only percent-encodes the trailing "=".
std::string randomAccessKey() {
    std::random_device device;
    for (;;) {
        std::array<guchar, 32> bytes{};
        for (auto& byte : bytes) {
            byte = static_cast<guchar>(device());
        }
        gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
        std::string key = encoded;
        g_free(encoded);
        if (key.find_first_of("+/") == std::string::npos) {
            return key;
        }
    }
}

int usage(const char* why) {
    std::cerr << why
              << "\nusage: pravix-endpoints [--port N] [--access-key KEY] [--write-config FILE] [--fault MODE]"
                 " [--language-answer FILE] [--sign-in-as JSON | --sign-in-cancel]\n"
              << "fault modes: " << tools::endpointFaultNames() << "\n";
    return 2;
}

// A loopback port that is bound but never listens, so connecting to it is refused for as long as
// the socket is kept; 0 when none can be had.
std::uint16_t bindRefusingPort(GSocket*& socket) {
    socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    if (socket == nullptr) {
        return 0;
    }
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    std::uint16_t port = 0;
    if (g_socket_bind(socket, address, FALSE, nullptr)) {
        if (GSocketAddress* bound = g_socket_get_local_address(socket, nullptr)) {
            port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
            g_object_unref(bound);
        }
    }
    g_object_unref(address);
    g_object_unref(loopback);
    return port;
}

constexpr const char* appleClientId = "pravix.desktop.signin";
constexpr const char* googleClientId = "pravix-desktop.apps.local";

std::string sampleImage(const std::string& base, long number) {
    return base + "/images/sample-" + std::to_string(number) + ".png";
}

// The user of --sign-in-as, or why the text does not describe one.
std::optional<tools::ProviderUser> scriptedUser(const std::string& text, const std::string& base, std::string& why) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        why = "--sign-in-as takes a JSON object";
        return std::nullopt;
    }
    tools::ProviderUser user;
    const auto field = [&](const char* name) {
        return json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : std::string();
    };
    user.name = field("name");
    user.email = field("email");
    user.account = field("account");
    user.credentialState = field("appleState");
    if (json.contains("picture") && json["picture"].is_number_integer()) {
        user.picture = sampleImage(base, json["picture"].get<long>());
    }
    static const std::set<std::string> states = {"", "authorized", "revoked", "notFound", "transferred"};
    if (states.count(user.credentialState) == 0) {
        why = "--sign-in-as: appleState must be authorized, revoked, notFound or transferred";
        return std::nullopt;
    }
    return user;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    long port = 0;
    std::string accessKey;
    std::string configPath;
    std::optional<tools::EndpointFault> fault;
    std::optional<std::string> languageAnswer;
    std::optional<std::string> signInAs;
    bool signInCancel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                return usage("--port takes a number from 0 to 65535");
            }
        } else if (arg == "--access-key" && hasValue) {
            accessKey = argv[++i];
        } else if (arg == "--write-config" && hasValue) {
            configPath = argv[++i];
        } else if (arg == "--fault" && hasValue) {
            fault = tools::endpointFaultNamed(argv[++i]);
            if (!fault) {
                return usage((std::string("unknown fault mode: ") + argv[i]).c_str());
            }
        } else if (arg == "--language-answer" && hasValue) {
            std::ifstream in(argv[++i], std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (!in.is_open()) {
                return usage((std::string("cannot read the language answer ") + argv[i]).c_str());
            }
            languageAnswer = bytes.str();
        } else if (arg == "--sign-in-as" && hasValue) {
            signInAs = argv[++i];
        } else if (arg == "--sign-in-cancel") {
            signInCancel = true;
        } else {
            return usage(("unknown option: " + arg).c_str());
        }
    }
    if (accessKey.empty()) {
        accessKey = randomAccessKey();
    }

    tools::EndpointServer server(accessKey);
    std::string error;
    const std::uint16_t bound = server.listen(static_cast<std::uint16_t>(port), error);
    if (bound == 0) {
        std::cerr << "pravix-endpoints: " << error << "\n";
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(bound);
    std::string endpointsBase = base;
    GSocket* refusing = nullptr;
    if (fault == tools::EndpointFault::refused) {
        const std::uint16_t closed = bindRefusingPort(refusing);
        if (closed == 0) {
            std::cerr << "pravix-endpoints: cannot reserve a port for refused connections\n";
            return 1;
        }
        endpointsBase = "http://127.0.0.1:" + std::to_string(closed);
    } else if (fault) {
        server.setFault(*fault);
    }
    if (languageAnswer) {
        server.setLanguageAnswer(std::move(*languageAnswer));
    }
    auto apple = std::make_shared<tools::OpenIDProvider>(tools::ProviderStyle::apple, base + "/oidc/apple", appleClientId);
    auto google =
        std::make_shared<tools::OpenIDProvider>(tools::ProviderStyle::google, base + "/oidc/google", googleClientId);
    google->setPictureChoices({sampleImage(base, 1), sampleImage(base, 2), sampleImage(base, 3), sampleImage(base, 4)});
    if (signInAs) {
        std::string why;
        auto user = scriptedUser(*signInAs, base, why);
        if (!user) {
            return usage(why.c_str());
        }
        apple->approveAutomatically(*user);
        google->approveAutomatically(*user);
    } else if (signInCancel) {
        apple->cancelAutomatically();
        google->cancelAutomatically();
    }
    server.serve(apple);
    server.serve(google);
    if (!configPath.empty()) {
        nlohmann::ordered_json config = {{"tokenBaseURL", endpointsBase},
                                         {"generationBaseURL", endpointsBase},
                                         {"onboardingBaseURL", endpointsBase},
                                         {"generationAccessKey", accessKey},
                                         {"appleSignInIssuer", apple->issuer()},
                                         {"appleSignInClientId", appleClientId},
                                         {"appleCredentialStateURL", apple->issuer() + "/credential-state"},
                                         {"googleSignInIssuer", google->issuer()},
                                         {"googleSignInClientId", googleClientId}};
        if (signInAs || signInCancel) {
            config["signInFollowsAuthorizationURL"] = true;
        }
        std::ofstream out(configPath, std::ios::trunc);
        out << config.dump(2) << "\n";
        if (!out) {
            std::cerr << "pravix-endpoints: cannot write " << configPath << "\n";
            return 1;
        }
    }
    std::cout << "pravix-endpoints listening on " << base << std::endl;

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    if (refusing != nullptr) {
        g_object_unref(refusing);
    }
    return 0;
}
