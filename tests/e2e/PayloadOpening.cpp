/*
 * Opens and seals payloads laid out as the key's bytes, then a 32-byte HMAC-SHA-256 over the
 * ciphertext, then AES-CBC ciphertext, all in Base64, and hashes text to hexadecimal. openPayload
 * decodes, checks the key prefix and the MAC, then decrypts, setting each OpenedPayload flag as
 * far as it gets. sealPayload builds the same layout with the same key, so its output opens again.
 */
#include "tests/e2e/PayloadOpening.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace pravix::e2e {

namespace {

// EVP_DecodeBlock yields 3 bytes per 4 characters, counting the padding; so "QQ==" gives count 3,
// padding 2, and one byte is kept.
bool base64Decoded(const std::string& text, std::vector<std::uint8_t>& bytes) {
    if (text.empty() || text.size() % 4 != 0) {
        return false;
    }
    bytes.resize(text.size() / 4 * 3);
    const int count = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
    if (count < 0) {
        return false;
    }
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) {
        ++padding;
    }
    bytes.resize(static_cast<std::size_t>(count) - padding);
    return true;
}

// Only 16-, 24- or 32-byte keys get an AES cipher; any other length gives nullptr, so both opening
// and sealing fail.
const EVP_CIPHER* cipherFor(std::size_t keyLength) {
    switch (keyLength) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

}  // namespace

OpenedPayload openPayload(const std::string& base64, const std::vector<std::uint8_t>& key) {
    OpenedPayload opened;
    std::vector<std::uint8_t> bytes;
    const std::size_t macLength = 32;
    // The minimum is the key, the 32 MAC bytes and one 16-byte cipher block; a 32-byte key needs
    // at least 80 bytes.
    if (!base64Decoded(base64, bytes) || bytes.size() < key.size() + macLength + 16) {
        return opened;
    }
    opened.decodes = true;
    // The key-sized prefix is only compared. The MAC and ciphertext are found by offset whatever
    // the prefix holds.
    opened.startsWithKey = std::equal(key.begin(), key.end(), bytes.begin());
    const std::uint8_t* mac = bytes.data() + key.size();
    const std::uint8_t* ciphertext = mac + macLength;
    const std::size_t ciphertextLength = bytes.size() - key.size() - macLength;

    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned int expectedLength = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), ciphertext, ciphertextLength, expected,
         &expectedLength);
    // A MAC mismatch is recorded but does not stop decryption, so each flag reports its own check.
    opened.macMatches = expectedLength == macLength && std::equal(mac, mac + macLength, expected);

    const EVP_CIPHER* cipher = cipherFor(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // key.data() is passed as the IV too; AES-CBC reads 16 bytes from it.
    if (cipher == nullptr || !context ||
        EVP_DecryptInit_ex(context.get(), cipher, nullptr, key.data(), key.data()) != 1) {
        return opened;
    }
    std::vector<unsigned char> plain(ciphertextLength + 16);
    int written = 0;
    int last = 0;
    // The final step strips the PKCS7 padding. It fails on bad padding or a ciphertext that is not
    // a whole number of blocks, leaving decrypts false.
    if (EVP_DecryptUpdate(context.get(), plain.data(), &written, ciphertext, static_cast<int>(ciphertextLength)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) != 1) {
        return opened;
    }
    opened.decrypts = true;
    opened.plaintext.assign(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(written + last));
    return opened;
}

std::string sealPayload(const std::string& plaintext, const std::vector<std::uint8_t>& key) {
    const EVP_CIPHER* cipher = cipherFor(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (cipher == nullptr || !context ||
        EVP_EncryptInit_ex(context.get(), cipher, nullptr, key.data(), key.data()) != 1) {
        return {};
    }
    // Padding adds up to one block: 20 bytes of plaintext become 32 bytes of ciphertext.
    std::vector<unsigned char> ciphertext(plaintext.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(context.get(), ciphertext.data(), &written,
                          reinterpret_cast<const unsigned char*>(plaintext.data()), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), ciphertext.data() + written, &last) != 1) {
        return {};
    }
    ciphertext.resize(static_cast<std::size_t>(written + last));
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), ciphertext.data(), ciphertext.size(), mac, &macLength);
    std::vector<unsigned char> payload(key.begin(), key.end());
    payload.insert(payload.end(), mac, mac + macLength);
    payload.insert(payload.end(), ciphertext.begin(), ciphertext.end());
    // Four characters per started 3 bytes, plus one for the terminator EVP_EncodeBlock writes. A
    // 100-byte payload needs 136 + 1. The resize below drops the terminator.
    std::string base64(4 * ((payload.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), payload.data(),
                                       static_cast<int>(payload.size()));
    base64.resize(static_cast<std::size_t>(length));
    return base64;
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace pravix::e2e
