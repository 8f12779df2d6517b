#pragma once

#include <chrono>

namespace pravix::e2e {

// How long a test waits for what the app should do or show before it calls that a failure. A
// passing test waits only as long as the app takes, so the limit costs nothing; it is long because
// a loaded machine (CI running every test at once, under the sanitizers) can keep a web process
// from starting or a frame from being drawn for tens of seconds. Waits that check that something
// does not happen are not made with it.
inline constexpr std::chrono::seconds patience{90};

}  // namespace pravix::e2e
