#include "Pravix/Bridge/PayloadEncryption.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "Platform/Crypto/AesCbc.h"
#include "Platform/Crypto/AesCbcEncryptor.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/HmacSha256Signer.h"
#include "Platform/Foundation/Bundle.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

namespace {

using platform::crypto::AesCbc;
using platform::crypto::AesCbcEncryptor;
using platform::crypto::HmacSha256;
using platform::crypto::HmacSha256Signer;

// --- The key file ---

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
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

// The last key file read on this thread.
struct KeptKeyFile {
    std::filesystem::path path;
    FileStamp stamp;
    std::vector<std::uint8_t> bytes;
};

// --- The cipher and MAC of a key ---

// The cipher and MAC made for the last key used on this thread.
struct KeyedCrypto {
    std::vector<std::uint8_t> key;
    std::optional<AesCbcEncryptor> cipher;
    std::optional<HmacSha256Signer> mac;
};

KeyedCrypto* cryptoFor(std::span<const std::uint8_t> key) {
    thread_local KeyedCrypto kept;
    if (kept.cipher && kept.mac && std::ranges::equal(kept.key, key)) {
        return &kept;
    }
    kept.key.assign(key.begin(), key.end());
    kept.cipher = AesCbcEncryptor::make(key);
    kept.mac = HmacSha256Signer::make(key);
    return kept.cipher && kept.mac ? &kept : nullptr;
}

// Writes the payload of `text` into `payload`, which is payloadSize bytes long: the key, then the
// MAC, then the ciphertext, each written once in its place.
bool writePayload(std::span<const std::uint8_t> key, std::string_view text, std::span<std::uint8_t> payload) {
    if (key.size() < AesCbc::blockSize) {
        return false;  // no IV to take; the cipher refuses such keys anyway
    }
    KeyedCrypto* crypto = cryptoFor(key);
    if (crypto == nullptr) {
        return false;
    }
    const std::span<const std::uint8_t> plaintext(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const std::span<std::uint8_t> ciphertext = payload.subspan(key.size() + HmacSha256::macSize);
    auto written = crypto->cipher->encrypt(key.first(AesCbc::blockSize), plaintext, ciphertext);
    if (!written || *written != ciphertext.size()) {
        return false;
    }
    std::ranges::copy(key, payload.begin());
    return crypto->mac->sign(ciphertext, payload.subspan(key.size()).first<HmacSha256::macSize>());
}

}  // namespace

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
    thread_local std::optional<KeptKeyFile> kept;
    // The file system stamps changes with a coarse clock: a change made within the tick of the one
    // seen now would leave the stamp as it is. The bytes are kept only when the stamp is older than
    // the tick before the file was looked at, so that any later change shows in the stamp.
    timespec before{};
    clock_gettime(CLOCK_REALTIME_COARSE, &before);
    const auto stamp = stampOf(path);
    if (!stamp) {
        kept.reset();
        return std::nullopt;
    }
    if (kept && kept->path == path && kept->stamp == *stamp) {
        return kept->bytes;
    }
    auto bytes = readWholeFile(path);
    const bool settled = earlier(stamp->modified, before) && earlier(stamp->changed, before);
    if (bytes && settled && stampOf(path) == stamp) {
        kept = KeptKeyFile{path, *stamp, *bytes};
    } else {
        kept.reset();
    }
    return bytes;
}

std::size_t PayloadEncryption::payloadSize(std::size_t keySize, std::size_t textSize) {
    return keySize + HmacSha256::macSize + AesCbc::ciphertextSize(textSize);
}

std::optional<std::vector<std::uint8_t>> PayloadEncryption::encryptedPayload(std::span<const std::uint8_t> key,
                                                                              std::string_view text) {
    std::vector<std::uint8_t> payload(payloadSize(key.size(), text.size()));
    if (!writePayload(key, text, payload)) {
        return std::nullopt;
    }
    return payload;
}

std::optional<std::string> PayloadEncryption::encryptedPayloadBase64(std::span<const std::uint8_t> key,
                                                                     std::string_view text) {
    // Every byte is written before it is read, so the buffer is not cleared first.
    const std::size_t size = payloadSize(key.size(), text.size());
    const std::unique_ptr<std::uint8_t[]> payload(new std::uint8_t[size]);
    if (!writePayload(key, text, std::span(payload.get(), size))) {
        return std::nullopt;
    }
    return platform::crypto::Base64::encode(std::span(payload.get(), size));
}

}  // namespace pravix
