/*
 * Keeps one OpenSSL encryption context primed with an AES-CBC key, so each encrypt() only sets a
 * new IV and runs the text through. make() fetches the cipher for the key length and sets the key
 * once. encrypt() re-initialises the same context with the IV alone, writes into the caller's
 * buffer and returns the byte count.
 */
#include "Platform/Crypto/AesCbcEncryptor.h"

#include <climits>

#include <openssl/evp.h>

#include "Platform/Crypto/OpenSSLAlgorithms.h"
#include "Platform/Crypto/OpenSSLError.h"

namespace platform::crypto {

// A failed EVP_CIPHER_CTX_new leaves cipher null, which make() checks before use.
struct AesCbcEncryptor::Context {
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(cipher); }
};

std::optional<AesCbcEncryptor> AesCbcEncryptor::make(std::span<const std::uint8_t> key) {
    // aesCbcCipher returns null for any length but 16, 24 or 32, so this also serves as the
    // key-length check.
    const EVP_CIPHER* cipher = aesCbcCipher(key.size());
    if (cipher == nullptr) {
        return std::nullopt;
    }
    auto context = std::make_unique<Context>();
    // The key schedule now; the IV comes with each text.
    if (context->cipher == nullptr ||
        EVP_EncryptInit_ex2(context->cipher, cipher, key.data(), nullptr, nullptr) != 1) {
        openSSLFailure("AES-CBC set-up failed");  // empties OpenSSL's error queue
        return std::nullopt;
    }
    return AesCbcEncryptor(std::move(context));
}

AesCbcEncryptor::AesCbcEncryptor(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// A moved-from encryptor holds a null context and must not encrypt.
AesCbcEncryptor::AesCbcEncryptor(AesCbcEncryptor&&) noexcept = default;
AesCbcEncryptor& AesCbcEncryptor::operator=(AesCbcEncryptor&&) noexcept = default;
AesCbcEncryptor::~AesCbcEncryptor() = default;

std::optional<std::size_t> AesCbcEncryptor::encrypt(std::span<const std::uint8_t> iv,
                                                    std::span<const std::uint8_t> plaintext,
                                                    std::span<std::uint8_t> output) {
    // Example: 20 plaintext bytes need at least 32 output bytes. The plaintext plus one block must
    // also fit OpenSSL's int length.
    if (iv.size() != AesCbc::blockSize || output.size() < AesCbc::ciphertextSize(plaintext.size()) ||
        plaintext.size() > static_cast<std::size_t>(INT_MAX) - AesCbc::blockSize) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX* cipher = context_->cipher;
    int written = 0;
    int finalWritten = 0;
    // A new IV starts a new message under the kept key schedule.
    if (EVP_EncryptInit_ex2(cipher, nullptr, nullptr, iv.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(cipher, output.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher, output.data() + written, &finalWritten) != 1) {
        openSSLFailure("AES-CBC encryption failed");
        return std::nullopt;
    }
    // Equals AesCbc::ciphertextSize(n) on success; for example, 32 for 20 bytes.
    return static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten);
}

}  // namespace platform::crypto
