/*
 * Runs one-shot AES-CBC with PKCS7 padding through OpenSSL's EVP cipher API. Encrypt and decrypt
 * both call run(), differing only in the direction flag and error texts. run() checks the key, IV
 * and ciphertext lengths before touching OpenSSL, and makes a fresh context for each call. It
 * sizes the output one block larger than the input, then trims it to what OpenSSL wrote.
 */
#include "Platform/Crypto/AesCbc.h"

#include <climits>
#include <memory>

#include <openssl/evp.h>

#include "Platform/Crypto/OpenSSLAlgorithms.h"
#include "Platform/Crypto/OpenSSLError.h"

namespace platform::crypto {
namespace {

// Deleter for unique_ptr, so the context is freed on every early return.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

CryptoResult run(bool encrypting, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                 std::span<const std::uint8_t> input) {
    // Checked before the cipher lookup, so a wrong length gets its own message instead of the "not
    // available" one.
    if (!AesCbc::isValidKeyLength(key.size())) {
        return CryptoResult::failure("AES key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
    }
    const EVP_CIPHER* cipher = aesCbcCipher(key.size());
    // The length is already valid here, so null means the provider lacks the algorithm.
    if (cipher == nullptr) {
        return CryptoResult::failure(openSSLFailure("AES-CBC is not available"));
    }
    if (iv.size() != AesCbc::blockSize) {
        return CryptoResult::failure("AES-CBC IV must be 16 bytes, not " + std::to_string(iv.size()));
    }
    // Encryption takes any length, empty included, which gives one padding block. Decryption needs
    // whole blocks: 32 bytes passes, 0 or 20 fail.
    if (!encrypting && (input.empty() || input.size() % AesCbc::blockSize != 0)) {
        return CryptoResult::failure("AES-CBC ciphertext must be a non-empty multiple of 16 bytes, not " +
                                     std::to_string(input.size()));
    }
    // OpenSSL takes an int length, and the output is the input plus one block, so both must fit in
    // an int.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - AesCbc::blockSize) {
        return CryptoResult::failure("AES-CBC input too large");
    }

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return CryptoResult::failure(openSSLFailure("AES-CBC context allocation failed"));
    }
    // The last argument picks the direction (1 encrypts, 0 decrypts); OpenSSL pads by default.
    if (EVP_CipherInit_ex2(context.get(), cipher, key.data(), iv.data(), encrypting ? 1 : 0, nullptr) != 1) {
        return CryptoResult::failure(openSSLFailure("AES-CBC set-up failed"));
    }

    // One extra block covers the padding block added when encrypting.
    Bytes output(input.size() + AesCbc::blockSize);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        return CryptoResult::failure(openSSLFailure(encrypting ? "AES-CBC encryption failed"
                                                               : "AES-CBC decryption failed"));
    }
    int finalWritten = 0;
    // Final writes the padding block when encrypting, or checks and strips the padding when
    // decrypting.
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        return CryptoResult::failure(openSSLFailure(encrypting ? "AES-CBC encryption failed"
                                                               : "AES-CBC decryption failed: bad padding"));
    }
    // Example: 20 plaintext bytes make update write 16 and final write 16, so 32 of the 36
    // allocated bytes are kept.
    output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return CryptoResult::success(std::move(output));
}

}  // namespace

CryptoResult AesCbc::encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                             std::span<const std::uint8_t> plaintext) {
    return run(true, key, iv, plaintext);
}

CryptoResult AesCbc::decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                             std::span<const std::uint8_t> ciphertext) {
    return run(false, key, iv, ciphertext);
}

}  // namespace platform::crypto
