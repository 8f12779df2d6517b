/*
 * Builds ASCII-only character sets as 128-bit masks. The constructor, adding and removing each
 * walk their text byte by byte and touch only bytes below 128, so any non-ASCII byte is skipped
 * without error. The URL sets are built once as function-local statics and handed out by
 * reference.
 */
#include "Platform/Foundation/CharacterSet.h"

namespace platform::foundation {

namespace {

constexpr std::string_view kAlphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

CharacterSet::CharacterSet(std::string_view members) {
    for (char c : members) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128) {
            bits_.set(byte);
        }
    }
}

const CharacterSet& CharacterSet::urlQueryAllowed() {
    // Built on the first call and kept. adding returns a changed copy, so the alphanumeric base
    // set stays as it was.
    static const CharacterSet set = CharacterSet(kAlphanumerics).adding("-._~!$&'()*+,;=:@/?");
    return set;
}

const CharacterSet& CharacterSet::urlPathAllowed() {
    static const CharacterSet set = CharacterSet(kAlphanumerics).adding("-._~!$&'()*+,;=:@/");
    return set;
}

// Returns the very same object as urlQueryAllowed, so the fragment set also keeps '?'.
const CharacterSet& CharacterSet::urlFragmentAllowed() {
    return urlQueryAllowed();
}

CharacterSet CharacterSet::removing(std::string_view characters) const {
    CharacterSet result = *this;
    for (char c : characters) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128) {
            result.bits_.reset(byte);
        }
    }
    return result;
}

CharacterSet CharacterSet::adding(std::string_view characters) const {
    CharacterSet result = *this;
    for (char c : characters) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128) {
            result.bits_.set(byte);
        }
    }
    return result;
}

}  // namespace platform::foundation
