#include "Platform/Crypto/OpenSSLAlgorithms.h"

#include <openssl/evp.h>

namespace platform::crypto {

const EVP_CIPHER* aesCbcCipher(std::size_t keyLength) {
    // Never freed: the objects live as long as the process, like the provider that made them.
    static EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    switch (keyLength) {
        case 16: return aes128;
        case 24: return aes192;
        case 32: return aes256;
        default: return nullptr;
    }
}

EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* const hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return hmac;
}

}  // namespace platform::crypto
