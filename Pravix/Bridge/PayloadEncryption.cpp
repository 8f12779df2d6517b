#include "Pravix/Bridge/PayloadEncryption.h"

#include <fstream>
#include <iterator>

#include "Platform/Crypto/AesCbc.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/HmacSha256.h"
#include "Platform/Foundation/Bundle.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

std::optional<std::filesystem::path> PayloadEncryption::keyFilePath(std::string_view name) {
    const bool appKey = name == keyResourceName;
    if (appKey && !appConfig().keyFilePath.empty()) {
        return std::filesystem::path(appConfig().keyFilePath);
    }
    if (auto path = platform::foundation::Bundle::main().pathForResource(name, keyResourceType)) {
        return path;
    }
#ifdef PRAVIX_DEVELOPMENT_KEY_FILE
    if (appKey) {
        return std::filesystem::path(PRAVIX_DEVELOPMENT_KEY_FILE);
    }
#endif
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> PayloadEncryption::readKeyFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> PayloadEncryption::encryptedPayload(std::span<const std::uint8_t> key,
                                                                              std::string_view text) {
    using namespace platform::crypto;
    if (key.size() < AesCbc::blockSize) {
        return std::nullopt;  // no IV to take; the cipher refuses such keys anyway
    }
    auto ciphertext = AesCbc::encrypt(key, key.first(AesCbc::blockSize), bytesOf(text));
    if (!ciphertext) {
        return std::nullopt;
    }
    auto mac = HmacSha256::compute(key, ciphertext.value());
    if (!mac) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload(key.begin(), key.end());
    payload.insert(payload.end(), mac.value().begin(), mac.value().end());
    payload.insert(payload.end(), ciphertext.value().begin(), ciphertext.value().end());
    return payload;
}

std::optional<std::string> PayloadEncryption::encryptedPayloadBase64(std::span<const std::uint8_t> key,
                                                                     std::string_view text) {
    auto payload = encryptedPayload(key, text);
    if (!payload) {
        return std::nullopt;
    }
    return platform::crypto::Base64::encode(*payload);
}

}  // namespace pravix
