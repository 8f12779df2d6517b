#pragma once

#include <cstddef>

namespace platform::firebase {

// The cloud services platform's process-wide app. Configuring it is the one step the app takes at
// launch; the services that hang off it register themselves and need nothing read here, so the
// configure step reads no file and contacts no server. Main thread only.
class FirebaseApp {
public:
    // Configures the default app. A second call leaves it configured and is counted.
    static void configure();
    static bool isConfigured();
    static std::size_t configureCount();

    // Back to the state of a fresh process (tests).
    static void reset();
};

}  // namespace platform::firebase
