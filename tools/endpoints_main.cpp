// pravix-endpoints: serves the maker's endpoints on 127.0.0.1 for local runs and end-to-end tests.
//
//   pravix-endpoints [--port N] [--access-key KEY] [--write-config FILE]
//
// --write-config writes an app configuration file (for `pravix --config FILE`) that points the app's
// endpoint base URLs at this server and carries the generation access key.
#include "tools/EndpointServer.h"

#include <glib-unix.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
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
    std::cerr << why << "\nusage: pravix-endpoints [--port N] [--access-key KEY] [--write-config FILE]\n";
    return 2;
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
    if (!configPath.empty()) {
        const nlohmann::ordered_json config = {{"tokenBaseURL", base},
                                               {"generationBaseURL", base},
                                               {"onboardingBaseURL", base},
                                               {"generationAccessKey", accessKey}};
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
    return 0;
}
