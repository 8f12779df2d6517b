#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::openidconnect {

// One sign-in's authorization page, as it is handed to whatever shows it.
struct AuthorizationPage {
    std::string url;
    // To be called when the person closes the page before the sign-in has come back to the app;
    // the sign-in then ends as cancelled.
    std::function<void()> dismissed;
};

// Takes a sign-in's page away when the sign-in ended without it (cancelled by a newer sign-in,
// or out of time). Empty when the page cannot be taken away from here (a tab of the system
// browser).
using PageCloser = std::function<void()>;

// Shows a sign-in's authorization page to the person signing in. The desktop host installs an
// opener that hands the URL to the system browser. Without one (headless runs and tests) the URL
// is followed by the app itself, with redirects, as if someone had approved at once: that reaches
// the loopback redirect only when the provider answers without a page (the endpoint stand-in, when
// told which user approves or that the user cancels). Main queue only.
class AuthorizationBrowser {
public:
    // Shows the page: how to take it away again, or nothing when it cannot be shown (the sign-in
    // then fails at once).
    using Opener = std::function<std::optional<PageCloser>(const AuthorizationPage& page)>;
    // Called when following the URL has ended, with what to report if the redirect has not been
    // reached by then (a redirect reached on the way is handed over before this runs).
    using Followed = std::function<void(std::string problem)>;

    static void setOpener(Opener opener);
    static bool hasOpener();

    // Opens the page with the opener, or follows its URL; `followed` runs (on the main queue) only
    // when the URL was followed. Nothing when the opener could not show the page.
    static std::optional<PageCloser> open(const AuthorizationPage& page, Followed followed);
};

}  // namespace platform::openidconnect
