/*
 * Holds an OpenSSL MAC context set up once with a key and SHA-256, so each sign() restarts it and
 * writes the MAC straight into the caller's buffer. make() takes the process-wide HMAC algorithm,
 * creates the context and initialises it with the key and digest. sign() re-initialises without a
 * key, feeds in the data and finalises.
 */
#include "Platform/Crypto/HmacSha256Signer.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "Platform/Crypto/OpenSSLAlgorithms.h"
#include "Platform/Crypto/OpenSSLError.h"

namespace platform::crypto {

struct HmacSha256Signer::Context {
    EVP_MAC_CTX* mac = nullptr;
    ~Context() { EVP_MAC_CTX_free(mac); }
};

std::optional<HmacSha256Signer> HmacSha256Signer::make(std::span<const std::uint8_t> key) {
    // A shared object from OpenSSLAlgorithms, not owned here, so it is never freed here.
    EVP_MAC* hmac = hmacAlgorithm();
    if (hmac == nullptr) {
        openSSLFailure("HMAC is not available");
        return std::nullopt;
    }
    auto context = std::make_unique<Context>();
    context->mac = EVP_MAC_CTX_new(hmac);
    // OpenSSL refuses a null key pointer even for an empty key; any valid pointer will do.
    static const std::uint8_t emptyKey = 0;
    // A writable array, because OSSL_PARAM_construct_utf8_string takes a char pointer; the size 0
    // lets OpenSSL measure the string itself.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // The null check covers a failed EVP_MAC_CTX_new before init is tried.
    if (context->mac == nullptr ||
        EVP_MAC_init(context->mac, key.empty() ? &emptyKey : key.data(), key.size(), params) != 1) {
        openSSLFailure("HMAC-SHA256 set-up failed");
        return std::nullopt;
    }
    return HmacSha256Signer(std::move(context));
}

HmacSha256Signer::HmacSha256Signer(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// A moved-from signer holds a null context and must not sign.
HmacSha256Signer::HmacSha256Signer(HmacSha256Signer&&) noexcept = default;
HmacSha256Signer& HmacSha256Signer::operator=(HmacSha256Signer&&) noexcept = default;
HmacSha256Signer::~HmacSha256Signer() = default;

bool HmacSha256Signer::sign(std::span<const std::uint8_t> data, std::span<std::uint8_t, HmacSha256::macSize> mac) {
    std::size_t length = 0;
    // A null key restarts the MAC with the key given to make().
    if (EVP_MAC_init(context_->mac, nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(context_->mac, data.data(), data.size()) != 1 ||
        EVP_MAC_final(context_->mac, mac.data(), &length, mac.size()) != 1 || length != HmacSha256::macSize) {
        openSSLFailure("HMAC-SHA256 failed");
        return false;
    }
    return true;
}

}  // namespace platform::crypto
