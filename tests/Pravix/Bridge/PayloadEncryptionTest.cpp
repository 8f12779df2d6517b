#include "Pravix/Bridge/PayloadEncryption.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <numeric>

#include <gtest/gtest.h>

#include "Platform/Crypto/AesCbc.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/HmacSha256.h"
#include "Platform/Foundation/Bundle.h"
#include "Pravix/Shell/AppConfig.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes countingKey(std::size_t size) {
    Bytes key(size);
    std::iota(key.begin(), key.end(), std::uint8_t{0});
    return key;
}

// Made independently with the openssl command line:
//   openssl enc -aes-<bits>-cbc -K <key> -iv <first 16 key bytes>, then
//   openssl dgst -sha256 -mac HMAC -macopt hexkey:<key> over the ciphertext,
// and key | mac | ciphertext in Base64. Keys count up from 00.
TEST(PayloadEncryptionTest, KnownAnswers) {
    struct Case {
        std::size_t keySize;
        std::string text;
        std::string base64;
    };
    const Case cases[] = {
        {16, "", "AAECAwQFBgcICQoLDA0OD3XRcSmx1o22UuPvxwVdbN11VKvjM5wrPNYrAroDKfIzB/7vdOHVA26QDu4RjpSSkw=="},
        {16, "hello", "AAECAwQFBgcICQoLDA0OD8PFtJhKOzDvwYDGmJU2lFd+e0tplRZW6h9xUrCCr72cHf6DbfcOiTEKlwox+jNR/Q=="},
        {24, "hello", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXucC6eHOzu02zr5/EI2XoNcCbpi5kiBcE1PWxX6eB8BYk4P3buOCZEYnoYhFzj+2g"},
        {32, "", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9NN0xgJBxWXO5lYt9LJVcf+/oz/f0PQMgeBJ06xT8sGunD74qyNFPm8HSc1jbnqI4="},
        {32, "hello", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh/fswK66fYLIZI3UTX+hQeJtOaOkB6LylDo7R1tBYBi4n/RLa+36VmdC4Sa2MLjwh8="},
        {32, "Gr\xC3\xBC\xC3\x9F" "e, world! 0123456789abcdef",
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9JvSXrvWs6ocs0AcRanomfD6LvQhPcxqM/XO34gkamadq0bx9mCIk/irjeTIRxrdfIdVFgFzBM5KVUVn/3Ea7Co0AmIiCjRI8DenzkwVGTHQ=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PayloadEncryption::encryptedPayloadBase64(countingKey(c.keySize), c.text), c.base64)
            << c.keySize << " " << c.text;
    }
}

TEST(PayloadEncryptionTest, LayoutIsKeyThenMacOfTheCiphertextThenTheCiphertext) {
    using namespace platform::crypto;
    const Bytes key = countingKey(32);
    struct Case {
        std::string text;
        std::size_t ciphertextSize;
    };
    const Case cases[] = {
        {"", 16},
        {std::string(15, 'a'), 16},
        {std::string(16, 'a'), 32},
        {std::string(17, 'a'), 32},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 32},  // 8 characters, 16 bytes
    };
    for (const auto& c : cases) {
        auto payload = PayloadEncryption::encryptedPayload(key, c.text);
        ASSERT_TRUE(payload);
        ASSERT_EQ(payload->size(), key.size() + 32 + c.ciphertextSize);
        const Bytes keyPart(payload->begin(), payload->begin() + 32);
        const Bytes mac(payload->begin() + 32, payload->begin() + 64);
        const Bytes ciphertext(payload->begin() + 64, payload->end());
        EXPECT_EQ(keyPart, key);
        EXPECT_EQ(mac, HmacSha256::compute(key, ciphertext).value());
        auto plain = AesCbc::decrypt(key, std::span(key).first(16), ciphertext);
        ASSERT_TRUE(plain);
        EXPECT_EQ(textOf(plain.value()), c.text);
    }
    auto encoded = PayloadEncryption::encryptedPayloadBase64(key, "text");
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
}

TEST(PayloadEncryptionTest, KeysTheCipherRefusesGiveNoPayload) {
    for (std::size_t size : {0u, 1u, 8u, 15u, 17u, 23u, 25u, 31u, 33u, 48u, 64u}) {
        EXPECT_FALSE(PayloadEncryption::encryptedPayload(countingKey(size), "text")) << size;
    }
    for (std::size_t size : {16u, 24u, 32u}) {
        EXPECT_TRUE(PayloadEncryption::encryptedPayload(countingKey(size), "text")) << size;
    }
}

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::foundation::Bundle::configureMain("com.dovrel.tessaly", folder.path()); }
    void TearDown() override {
        setAppConfig(AppConfig{});
        platform::foundation::Bundle::configureMain(std::nullopt, {});
    }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) {
        std::ofstream(folder.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder.path() / name;
    }
    test::TempDir folder;
};

TEST_F(KeyFileTest, TheConfiguredFileComesFirstThenTheBundlesResource) {
    const auto resource = write("key.pem", countingKey(16));
    EXPECT_EQ(PayloadEncryption::keyFilePath("key"), resource);

    AppConfig config;
    config.keyFilePath = (folder.path() / "configured.bin").string();
    setAppConfig(config);
    EXPECT_EQ(PayloadEncryption::keyFilePath("key"), folder.path() / "configured.bin");
    // The setting names the app's key only; other key names are resources.
    write("other.pem", countingKey(16));
    EXPECT_EQ(PayloadEncryption::keyFilePath("other"), folder.path() / "other.pem");
    EXPECT_FALSE(PayloadEncryption::keyFilePath("missing"));
}

TEST_F(KeyFileTest, WithoutSettingOrResourceTheBuildsDevelopmentKeyServes) {
    auto path = PayloadEncryption::keyFilePath("key");
    ASSERT_TRUE(path);
    auto key = PayloadEncryption::readKeyFile(*path);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
}

TEST_F(KeyFileTest, TheFileIsReadByteForByte) {
    Bytes bytes = {'-', '-', '-', '\n', 0x00, 0xFF, ' ', '\r', '\n'};
    EXPECT_EQ(PayloadEncryption::readKeyFile(write("raw.pem", bytes)), bytes);
    EXPECT_EQ(PayloadEncryption::readKeyFile(write("empty.pem", {})), Bytes{});
    EXPECT_FALSE(PayloadEncryption::readKeyFile(folder.path() / "absent.pem"));
}

// The bytes are kept between reads; every way of changing the file must still show at the next read,
// however soon it comes.
TEST_F(KeyFileTest, AChangedFileIsReadAgainAtOnce) {
    const auto path = folder.path() / "key.pem";
    struct Change {
        const char* how;
        void (*apply)(const std::filesystem::path& file, const Bytes& bytes);
    };
    const auto writeInPlace = [](const std::filesystem::path& file, const Bytes& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto replaceByRename = [](const std::filesystem::path& file, const Bytes& bytes) {
        const auto fresh = file.parent_path() / "fresh.pem";
        std::ofstream(fresh, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::filesystem::rename(fresh, file);
    };
    const Change changes[] = {{"rewritten in place, same size", writeInPlace},
                              {"replaced by a rename", replaceByRename}};
    for (const Change& change : changes) {
        write("key.pem", countingKey(32));
        for (int round = 1; round <= 20; ++round) {
            Bytes next(32, static_cast<std::uint8_t>(round));
            ASSERT_TRUE(PayloadEncryption::readKeyFile(path));  // read, and perhaps kept
            change.apply(path, next);
            EXPECT_EQ(PayloadEncryption::readKeyFile(path), next) << change.how << ", round " << round;
        }
    }
    write("key.pem", countingKey(16));
    EXPECT_EQ(PayloadEncryption::readKeyFile(path), countingKey(16)) << "another size";
    std::filesystem::remove(path);
    EXPECT_FALSE(PayloadEncryption::readKeyFile(path)) << "removed";
}

TEST_F(KeyFileTest, AKeyReadLongAfterItsLastChangeIsKeptAndStillFollowsChanges) {
    // A key file as the app meets it: written long before the first message.
    const auto path = write("key.pem", countingKey(32));
    const auto old = std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, old);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the clock tick of that change
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PayloadEncryption::readKeyFile(path), countingKey(32));
    }
    const Bytes next(32, 0x5a);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(reinterpret_cast<const char*>(next.data()), static_cast<std::streamsize>(next.size()));
    std::filesystem::last_write_time(path, old);  // even with the old modification time put back
    EXPECT_EQ(PayloadEncryption::readKeyFile(path), next);
}

TEST(PayloadEncryptionTest, EachKeyGetsItsOwnPayloadWhenKeysAlternate) {
    // The cipher and MAC kept for the last key must never serve another one.
    const Bytes first = countingKey(32);
    Bytes second = countingKey(32);
    second[31] ^= 1;
    const auto expectedFirst = PayloadEncryption::encryptedPayloadBase64(first, "hello");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PayloadEncryption::encryptedPayloadBase64(first, "hello"), expectedFirst);
        auto other = PayloadEncryption::encryptedPayload(second, "hello");
        ASSERT_TRUE(other);
        EXPECT_EQ(Bytes(other->begin(), other->begin() + 32), second);
        EXPECT_EQ(Bytes(other->begin() + 32, other->begin() + 64),
                  platform::crypto::HmacSha256::compute(second, Bytes(other->begin() + 64, other->end())).value());
    }
    EXPECT_FALSE(PayloadEncryption::encryptedPayload(countingKey(20), "hello"));
    EXPECT_EQ(PayloadEncryption::encryptedPayloadBase64(first, "hello"), expectedFirst);
}

}  // namespace
}  // namespace pravix
