#include "Platform/Crypto/HmacSha256.h"

#include "Platform/Crypto/HmacSha256Signer.h"

namespace platform::crypto {

// Makes a signer for the key and signs once into a fresh 32-byte buffer.
CryptoResult HmacSha256::compute(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    auto signer = HmacSha256Signer::make(key);
    Bytes mac(macSize);
    // A signer that cannot be made and a failed sign give the same failure text.
    if (!signer || !signer->sign(data, std::span<std::uint8_t, macSize>(mac.data(), macSize))) {
        return CryptoResult::failure("HMAC-SHA256 failed");
    }
    return CryptoResult::success(std::move(mac));
}

}  // namespace platform::crypto
