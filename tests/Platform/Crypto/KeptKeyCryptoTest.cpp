/*
 * Checks that an AesCbcEncryptor or HmacSha256Signer, made once from a key and reused text after
 * text, gives the same bytes as the one-shot AesCbc::encrypt and HmacSha256::compute calls.
 * Encryption writes into a buffer the caller supplies and returns the count written, and each call
 * takes its own IV. The last test checks that the kept objects refuse the same key sizes, short
 * IVs and buffers that are too small.
 */
#include "Platform/Crypto/AesCbcEncryptor.h"
#include "Platform/Crypto/HmacSha256Signer.h"

#include <gtest/gtest.h>

#include "tests/Platform/Crypto/HexBytes.h"

namespace platform::crypto {
namespace {

using test::hex;
using test::hexOf;

// The kept cipher and MAC must give, text after text, what the one-shot calls give for each text.
TEST(KeptKeyCrypto, EveryTextUnderAKeptKeyMatchesTheOneShotResult) {
    // The same key bytes serve as AES key, HMAC key and, through their first 16 bytes, the IV.
    for (std::size_t keySize : {16u, 24u, 32u}) {
        Bytes key(keySize);
        for (std::size_t i = 0; i < keySize; ++i) {
            key[i] = static_cast<std::uint8_t>(7 * i + 1);
        }
        // Every key size here is at least one block long, so first(blockSize) stays within the
        // key.
        const auto iv = std::span<const std::uint8_t>(key).first(AesCbc::blockSize);
        auto encryptor = AesCbcEncryptor::make(key);
        auto signer = HmacSha256Signer::make(key);
        ASSERT_TRUE(encryptor && signer) << keySize;
        // "hello" comes last as well as second, so a reused object must give the same output after
        // other texts have been through it.
        for (const Bytes& text : {Bytes{}, bytesOf("hello"), Bytes(16, 'a'), Bytes(1000, 0xfe), bytesOf("hello")}) {
            // Five spare bytes filled with 0xAA; the last one must stay untouched, showing encrypt
            // writes only ciphertextSize bytes.
            Bytes ciphertext(AesCbc::ciphertextSize(text.size()) + 5, 0xAA);
            auto written = encryptor->encrypt(iv, text, ciphertext);
            ASSERT_TRUE(written);
            ASSERT_EQ(*written, AesCbc::ciphertextSize(text.size()));
            EXPECT_EQ(ciphertext.back(), 0xAA) << "wrote past the ciphertext";
            ciphertext.resize(*written);
            EXPECT_EQ(ciphertext, AesCbc::encrypt(key, iv, text).value()) << keySize << " " << text.size();

            Bytes mac(HmacSha256::macSize);
            // sign takes a fixed-extent span of exactly macSize bytes, built here over the
            // vector's storage.
            ASSERT_TRUE(signer->sign(ciphertext, std::span<std::uint8_t, HmacSha256::macSize>(mac.data(), mac.size())));
            EXPECT_EQ(mac, HmacSha256::compute(key, ciphertext).value()) << keySize << " " << text.size();
        }
    }
}

TEST(KeptKeyCrypto, TheIvOfEachTextIsItsOwn) {
    // NIST SP 800-38A F.2.5, first block, then the same block under another IV.
    const Bytes key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes block = hex("6bc1bee22e409f96e93d7e117393172a");
    auto encryptor = AesCbcEncryptor::make(key);
    ASSERT_TRUE(encryptor);
    // A one-block plaintext gains a padding block, so 32 bytes are needed.
    Bytes out(32);
    ASSERT_TRUE(encryptor->encrypt(hex("000102030405060708090a0b0c0d0e0f"), block, out));
    EXPECT_EQ(hexOf(Bytes(out.begin(), out.begin() + 16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    const Bytes otherIV(16, 0x42);
    // The same encryptor with a new IV must match the one-shot call, so the previous call's IV is
    // not reused.
    ASSERT_TRUE(encryptor->encrypt(otherIV, block, out));
    EXPECT_EQ(out, AesCbc::encrypt(key, otherIV, block).value());
}

TEST(KeptKeyCrypto, RefusesWhatTheOneShotCallsRefuse) {
    for (std::size_t keySize : {0u, 15u, 17u, 31u, 33u}) {
        EXPECT_FALSE(AesCbcEncryptor::make(Bytes(keySize, 1))) << keySize;
    }
    auto encryptor = AesCbcEncryptor::make(Bytes(16, 1));
    ASSERT_TRUE(encryptor);
    Bytes out(32);
    EXPECT_FALSE(encryptor->encrypt(Bytes(15, 0), bytesOf("x"), out)) << "short IV";
    // A 16-byte plaintext needs 32 bytes of output, so a 31-byte buffer must be refused rather
    // than partly written.
    EXPECT_FALSE(encryptor->encrypt(Bytes(16, 0), Bytes(16, 0), std::span(out).first(31))) << "no room";
    // Unlike the AES key, the HMAC key has no required length.
    EXPECT_TRUE(HmacSha256Signer::make({})) << "HMAC takes any key, the empty one included";
}

}  // namespace
}  // namespace platform::crypto
