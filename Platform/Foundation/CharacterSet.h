#pragma once

#include <bitset>
#include <string_view>

namespace platform::foundation {

// A set of ASCII characters, used to say which characters percent-encoding keeps. Every byte
// outside ASCII is never a member, so text outside ASCII is always percent-encoded.
class CharacterSet {
public:
    CharacterSet() = default;
    explicit CharacterSet(std::string_view members);

    // The platform's URL-query-allowed set: ASCII letters and digits and -._~!$&'()*+,;=:@/?
    static const CharacterSet& urlQueryAllowed();
    // The platform's URL-path-allowed set: letters, digits and -._~!$&'()*+,;=:@/
    static const CharacterSet& urlPathAllowed();
    // The platform's URL-fragment-allowed set: the query set.
    static const CharacterSet& urlFragmentAllowed();

    bool contains(unsigned char c) const { return c < 128 && bits_.test(c); }
    CharacterSet removing(std::string_view characters) const;
    CharacterSet adding(std::string_view characters) const;

private:
    std::bitset<128> bits_;
};

}  // namespace platform::foundation
