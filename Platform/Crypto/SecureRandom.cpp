/*
 * Fills a buffer of the requested size from OpenSSL's random generator and returns it, or a
 * failure message, as a CryptoResult.
 */
#include "Platform/Crypto/SecureRandom.h"

#include <climits>

#include <openssl/rand.h>

#include "Platform/Crypto/OpenSSLError.h"

namespace platform::crypto {

CryptoResult SecureRandom::bytes(std::size_t count) {
    // RAND_bytes takes an int length, so larger counts are refused before the cast.
    if (count > static_cast<std::size_t>(INT_MAX)) {
        return CryptoResult::failure("too many random bytes asked for");
    }
    Bytes output(count);
    // A zero count skips the generator and succeeds with no bytes.
    if (count > 0 && RAND_bytes(output.data(), static_cast<int>(count)) != 1) {
        return CryptoResult::failure(openSSLFailure("secure random generator failed"));
    }
    return CryptoResult::success(std::move(output));
}

}  // namespace platform::crypto
