/*
 * Checks HmacSha256::compute against RFC 4231 vectors, including keys and data longer than the
 * hash block (131-byte keys), and checks that an empty key with empty data still gives a 32-byte
 * MAC. Each case is run through the same loop and compared as lowercase hex.
 */
#include "Platform/Crypto/HmacSha256.h"

#include <gtest/gtest.h>

#include "tests/Platform/Crypto/HexBytes.h"

namespace platform::crypto {
namespace {

using test::hex;
using test::hexOf;

// RFC 4231, test cases 1-4, 6 and 7 (case 5 checks a truncated MAC, which is not offered).
TEST(HmacSha256, MatchesRfc4231Vectors) {
    // One RFC vector: key and data as bytes, and the expected MAC as 64 lowercase hex digits.
    struct Case {
        Bytes key;
        Bytes data;
        const char* mac;
    } cases[] = {
        {Bytes(20, 0x0b), bytesOf("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytesOf("Jefe"), bytesOf("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Bytes(131, 0xaa), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Bytes(131, 0xaa),
         bytesOf("This is a test using a larger than block-size key and a larger than block-size data. The key "
                 "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        CryptoResult result = HmacSha256::compute(c.key, c.data);
        // ASSERT stops at the first failing case, so value() is never read from a failed result.
        ASSERT_TRUE(result.ok()) << result.error().description;
        EXPECT_EQ(hexOf(result.value()), c.mac);
    }
}

// Both spans are empty, and the call must still succeed with a full-length MAC.
TEST(HmacSha256, AcceptsEmptyKeyAndEmptyData) {
    CryptoResult result = HmacSha256::compute({}, {});
    ASSERT_TRUE(result.ok()) << result.error().description;
    EXPECT_EQ(hexOf(result.value()), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

}  // namespace
}  // namespace platform::crypto
