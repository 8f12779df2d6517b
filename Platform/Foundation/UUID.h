#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// A 128-bit universally unique identifier.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A fresh random (version 4, RFC 4122 variant) identifier from the kernel's random source.
    UUID();
    explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // Accepts the 36-character hyphenated form (8-4-4-4-12 hexadecimal digits, either case).
    static std::optional<UUID> fromString(std::string_view text);

    // The 36-character hyphenated form with upper-case hexadecimal digits.
    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

}  // namespace platform::foundation
