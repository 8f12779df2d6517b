/*
 * Builds an OpenSSL failure message from the caller's text plus the reason of the oldest queued
 * error, if any, then clears the thread's error queue.
 */
#include "Platform/Crypto/OpenSSLError.h"

#include <openssl/err.h>

namespace platform::crypto {

std::string openSSLFailure(std::string_view what) {
    std::string text(what);
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    ERR_clear_error();
    return text;
}

}  // namespace platform::crypto
