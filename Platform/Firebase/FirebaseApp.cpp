/*
 * Keeps a process-wide count of configure calls in a function-local static, so configured just
 * means the count is above zero, and reset zeroes it.
 */
#include "Platform/Firebase/FirebaseApp.h"

namespace platform::firebase {

namespace {

std::size_t& count() {
    static std::size_t configured = 0;
    return configured;
}

}  // namespace

void FirebaseApp::configure() { ++count(); }

bool FirebaseApp::isConfigured() { return count() > 0; }

std::size_t FirebaseApp::configureCount() { return count(); }

void FirebaseApp::reset() { count() = 0; }

}  // namespace platform::firebase
