#pragma once

#include <string>
#include <string_view>

namespace platform::crypto {

// "<what>: <OpenSSL's reason>" from the thread's OpenSSL error queue, which it empties, so a
// later failure never reports an older reason.
std::string openSSLFailure(std::string_view what);

}  // namespace platform::crypto
