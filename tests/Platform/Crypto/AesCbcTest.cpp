/*
 * Checks the one-shot AES-CBC calls against the SP 800-38A CBC vectors for all three key sizes,
 * against fixed PKCS#7-padded ciphertexts, and against wrong key, IV and ciphertext lengths. The
 * NIST suite is parameterised: each NistCase supplies a key and the vector's unpadded ciphertext,
 * and both of its tests use the shared IV and four-block plaintext. Where encryption is expected
 * to succeed, several tests decrypt the output again to check the round trip.
 */
#include "Platform/Crypto/AesCbc.h"

#include <gtest/gtest.h>

#include "tests/Platform/Crypto/HexBytes.h"

namespace platform::crypto {
namespace {

using test::hex;
using test::hexOf;

// NIST SP 800-38A, F.2: the same four plaintext blocks and IV for every key size.
const Bytes nistIV = hex("000102030405060708090a0b0c0d0e0f");
// Four whole 16-byte blocks (64 bytes), so padded encryption appends a full padding block and
// yields 80 bytes.
const Bytes nistPlaintext = hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

// One key size's vector: name labels the test instance, key is 32, 48 or 64 hex digits (16, 24 or
// 32 bytes), and ciphertext is the vector's 64 unpadded bytes as hex.
struct NistCase {
    const char* name;
    const char* key;
    const char* ciphertext;
};

const NistCase nistCases[] = {
    {"AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// Googletest finds this overload by argument-dependent lookup, so failure output shows only the
// case name instead of the raw struct.
void PrintTo(const NistCase& c, std::ostream* out) { *out << c.name; }

class AesCbcNist : public ::testing::TestWithParam<NistCase> {};

TEST_P(AesCbcNist, EncryptsToTheVectorFollowedByOnePaddingBlock) {
    const NistCase& c = GetParam();
    CryptoResult result = AesCbc::encrypt(hex(c.key), nistIV, nistPlaintext);
    // ASSERT rather than EXPECT, because the size check and value() below must not run on a failed
    // result.
    ASSERT_TRUE(result.ok()) << result.error().description;
    // A whole-block plaintext gains a full block of padding; the blocks before it are the vector's.
    ASSERT_EQ(result.value().size(), 80u);
    // Only the first 64 bytes are in the vector; the trailing padding block's bytes are checked by
    // the third case of PadsWithPkcs7AsOpenSSLCommandLineDoes.
    EXPECT_EQ(hexOf(Bytes(result.value().begin(), result.value().begin() + 64)), c.ciphertext);

    CryptoResult back = AesCbc::decrypt(hex(c.key), nistIV, result.value());
    ASSERT_TRUE(back.ok()) << back.error().description;
    EXPECT_EQ(back.value(), nistPlaintext);
}

TEST_P(AesCbcNist, RefusesTheUnpaddedVectorAsBadPadding) {
    // The vector's last plaintext block ends in 0x10 but is no padding block.
    const NistCase& c = GetParam();
    // Feeding the unpadded 64-byte vector to decrypt makes the padding check run on the vector's
    // own last plaintext block.
    CryptoResult result = AesCbc::decrypt(hex(c.key), nistIV, hex(c.ciphertext));
    ASSERT_FALSE(result.ok());
    // Requiring "padding" in the description tells this refusal apart from a key, IV or length
    // refusal.
    EXPECT_NE(result.error().description.find("padding"), std::string::npos) << result.error().description;
}

// The name generator turns each case into a suffix, giving test names such as
// SP800_38A/AesCbcNist.RefusesTheUnpaddedVectorAsBadPadding/AES128.
INSTANTIATE_TEST_SUITE_P(SP800_38A, AesCbcNist, ::testing::ValuesIn(nistCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// All three cases use the AES-128 key and the NIST IV: 0 bytes become one block of pure padding,
// 15 bytes take one padding byte, and 64 bytes take a whole extra block after the vector's four.
TEST(AesCbc, PadsWithPkcs7AsOpenSSLCommandLineDoes) {
    const Bytes key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    struct Case {
        Bytes plaintext;
        const char* ciphertext;
    } cases[] = {
        {{}, "c84af0b613435d5d9182801a9bd9320b"},
        {hex("6bc1bee22e409f96e93d7e11739317"), "9be1e579d107a136c031b645a88da750"},
        {nistPlaintext,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"
         "8cb82807230e1321d3fae00d18cc2012"},
    };
    for (const Case& c : cases) {
        CryptoResult result = AesCbc::encrypt(key, nistIV, c.plaintext);
        ASSERT_TRUE(result.ok());
        // The cases have no names, so the plaintext length identifies which one failed.
        EXPECT_EQ(hexOf(result.value()), c.ciphertext) << "plaintext of " << c.plaintext.size() << " bytes";
    }
}

TEST(AesCbc, CiphertextLengthIsWholeBlocksWithAtLeastOneBytePaddingAndRoundTrips) {
    const Bytes key(32, 0x42);
    const Bytes iv(16, 0x07);
    // Each pair is plaintext length and expected ciphertext length, (n / 16 + 1) * 16: 15 gives
    // 16, 16 gives 32, and 1000 gives 63 blocks, 1008 bytes.
    const std::pair<std::size_t, std::size_t> lengths[] = {{0, 16},  {1, 16},  {15, 16},
                                                           {16, 32}, {17, 32}, {1000, 1008}};
    for (auto [plainLength, cipherLength] : lengths) {
        Bytes plaintext(plainLength);
        // i * 7 wraps modulo 256 through the cast, so the plaintext varies byte to byte.
        for (std::size_t i = 0; i < plainLength; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7);
        CryptoResult encrypted = AesCbc::encrypt(key, iv, plaintext);
        ASSERT_TRUE(encrypted.ok());
        EXPECT_EQ(encrypted.value().size(), cipherLength) << plainLength;
        CryptoResult decrypted = AesCbc::decrypt(key, iv, encrypted.value());
        ASSERT_TRUE(decrypted.ok()) << plainLength;
        EXPECT_EQ(decrypted.value(), plaintext);
    }
}

TEST(AesCbc, RefusesKeyAndIvLengthsOtherThanTheAllowedOnes) {
    const Bytes plaintext = bytesOf("text");
    // Lengths on both sides of 16, 24 and 32; each must be refused with a description naming those
    // sizes.
    for (std::size_t keyLength : {0, 1, 8, 15, 17, 20, 31, 33, 64}) {
        CryptoResult encrypted = AesCbc::encrypt(Bytes(keyLength, 1), Bytes(16, 0), plaintext);
        ASSERT_FALSE(encrypted.ok()) << keyLength;
        EXPECT_NE(encrypted.error().description.find("16, 24 or 32"), std::string::npos);
        // The 16-byte ciphertext is a whole block, so only the key length can cause the refusal.
        EXPECT_FALSE(AesCbc::decrypt(Bytes(keyLength, 1), Bytes(16, 0), Bytes(16, 0)).ok()) << keyLength;
    }
    // The IV must be exactly one 16-byte block; shorter and longer lengths are both refused by
    // encrypt and by decrypt.
    for (std::size_t ivLength : {0, 8, 15, 17, 32}) {
        EXPECT_FALSE(AesCbc::encrypt(Bytes(16, 1), Bytes(ivLength, 0), plaintext).ok()) << ivLength;
        EXPECT_FALSE(AesCbc::decrypt(Bytes(16, 1), Bytes(ivLength, 0), Bytes(16, 0)).ok()) << ivLength;
    }
}

TEST(AesCbc, DecryptRefusesCiphertextThatIsNotWholeBlocks) {
    const Bytes key(16, 1);
    const Bytes iv(16, 0);
    // Zero bytes is refused as well, since a padded ciphertext always has at least one block.
    for (std::size_t length : {0, 1, 15, 17, 31}) {
        EXPECT_FALSE(AesCbc::decrypt(key, iv, Bytes(length, 0x55)).ok()) << length;
    }
}

TEST(AesCbc, DecryptWithTheWrongKeyDoesNotGiveThePlaintextBack) {
    const Bytes iv(16, 0);
    const Bytes plaintext = bytesOf("a secret that is longer than a block");
    CryptoResult encrypted = AesCbc::encrypt(Bytes(16, 1), iv, plaintext);
    ASSERT_TRUE(encrypted.ok());
    CryptoResult decrypted = AesCbc::decrypt(Bytes(16, 2), iv, encrypted.value());
    // A wrong key may by chance leave bytes that pass the padding check, so either a failure or
    // different bytes is accepted.
    EXPECT_TRUE(!decrypted.ok() || decrypted.value() != plaintext);
}

}  // namespace
}  // namespace platform::crypto
