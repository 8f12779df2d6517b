#pragma once

#include <optional>

#include "Platform/Foundation/URL.h"

namespace pravix {

// Whether a page may ask the app for native work (page commands, the "encryptPayload" message).
// The bridge trusts the app's own pages only: a file URL inside the bundle's resources folder, or
// an https page on the bridge host. Anything else shown in a web view (a link the user followed,
// a page the favourites grid opened) must not run commands: "give-token" alone would hand the
// launch token to it. Main queue only (reads the bundle and the app configuration).
bool isTrustedCommandSender(const std::optional<platform::foundation::URL>& pageURL);

}  // namespace pravix
