#include "Platform/Crypto/HmacSha256.h"

#include <openssl/evp.h>

#include "Platform/Crypto/OpenSSLError.h"

namespace platform::crypto {

CryptoResult HmacSha256::compute(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    // OpenSSL refuses a null key pointer even for an empty key; any valid pointer will do.
    static const std::uint8_t emptyKey = 0;
    const std::uint8_t* keyData = key.empty() ? &emptyKey : key.data();

    Bytes mac(macSize);
    std::size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyData, key.size(), data.data(), data.size(),
                  mac.data(), mac.size(), &length) == nullptr ||
        length != macSize) {
        return CryptoResult::failure(openSSLFailure("HMAC-SHA256 failed"));
    }
    return CryptoResult::success(std::move(mac));
}

}  // namespace platform::crypto
