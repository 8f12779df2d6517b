#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::openidconnect {

// Shows a sign-in's authorization page to the person signing in. The desktop host installs an
// opener that hands the URL to the system browser. Without one (headless runs and tests) the URL
// is followed by the app itself, with redirects, as if someone had approved at once: that reaches
// the loopback redirect only when the provider answers without a page (the endpoint stand-in, when
// told which user approves or that the user cancels). Main queue only.
class AuthorizationBrowser {
public:
    // Shows `url`; false when it cannot (the sign-in then fails at once).
    using Opener = std::function<bool(const std::string& url)>;
    // Called when following the URL has ended, with what to report if the redirect has not been
    // reached by then (a redirect reached on the way is handed over before this runs).
    using Followed = std::function<void(std::string problem)>;

    static void setOpener(Opener opener);
    static bool hasOpener();

    // Opens `url` with the opener, or follows it; `followed` runs (on the main queue) only when
    // the URL was followed. Returns false when the opener could not show the page.
    static bool open(const std::string& url, Followed followed);
};

}  // namespace platform::openidconnect
