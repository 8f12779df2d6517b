/*
 * Builds the profile image URL for a given size by adding an "sz" query parameter before any
 * fragment.
 */
#include "Platform/GoogleSignIn/GIDGoogleUser.h"

namespace platform::googlesignin {

std::optional<std::string> GIDProfileData::imageURL(unsigned dimension) const {
    if (!imageURL_) {
        return std::nullopt;
    }
    const std::string& url = *imageURL_;
    const auto fragment = url.find('#');
    const std::string base = url.substr(0, fragment);
    const std::string rest = fragment == std::string::npos ? std::string() : url.substr(fragment);
    // A base that already has a query gets "&", else "?"; e.g. "a?x=1#f" at 96 gives
    // "a?x=1&sz=96#f".
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "sz=" + std::to_string(dimension) + rest;
}

}  // namespace platform::googlesignin
