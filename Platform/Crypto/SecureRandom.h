#pragma once

#include <cstddef>

#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto {

// Bytes from the operating system's cryptographically secure generator.
class SecureRandom {
public:
    static CryptoResult bytes(std::size_t count);
};

}  // namespace platform::crypto
