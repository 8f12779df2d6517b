#include "Platform/Crypto/SecureRandom.h"

#include <gtest/gtest.h>

namespace platform::crypto {
namespace {

TEST(SecureRandom, GivesTheAskedNumberOfBytesAndDifferentBytesEachTime) {
    CryptoResult first = SecureRandom::bytes(32);
    CryptoResult second = SecureRandom::bytes(32);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value().size(), 32u);
    // Equal 32-byte draws have a chance of 2^-256; equality means a broken generator.
    EXPECT_NE(first.value(), second.value());
    EXPECT_NE(first.value(), Bytes(32, 0));

    CryptoResult none = SecureRandom::bytes(0);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
}

}  // namespace
}  // namespace platform::crypto
