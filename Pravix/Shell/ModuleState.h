#pragma once

#include <optional>
#include <string>

// Process-wide values shared between the app's parts. Main queue only, no persistence of their own.
namespace pravix {

// The token of the launch-token reply; absent until it arrives. In memory only, never stored.
extern std::optional<std::string> launchToken;
// Set by the launch; the page's "load-home" command passes it on and clears it.
extern bool refreshFlag;

// The signed-in Apple and Google user ids, mirrored in user defaults under "appleUserId" and
// "googleUserId". The page query reloads both from user defaults before reading them.
extern std::optional<std::string> appleUserId;
extern std::optional<std::string> googleUserId;

}  // namespace pravix
