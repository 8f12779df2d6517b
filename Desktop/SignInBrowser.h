#pragma once

#include <functional>
#include <string>

#include "Platform/OpenIDConnect/AuthorizationBrowser.h"

typedef struct _GtkWindow GtkWindow;

namespace pravix::desktop {

// Shows the sign-in services' authorization pages. They go to the system browser, as a desktop
// app's sign-in should; on a desktop that has no browser at all the page opens in a small window
// of the app's own instead (a private web session that keeps nothing). That window closes itself
// once the sign-in has come back to the app; closed by the person before that, it cancels the
// sign-in; and the sign-in takes it away when it ends another way. Main thread only.
class SignInBrowser {
public:
    // Shows the page; the closer takes the app's own window away (a browser tab stays).
    static platform::openidconnect::PageCloser show(const platform::openidconnect::AuthorizationPage& page,
                                                    GtkWindow* parent);
    // The app's own window for the page, without trying the browser first; `shown` (may be null)
    // hears of the window once it is on screen. For the desktop tests.
    static platform::openidconnect::PageCloser showInOwnWindow(const platform::openidconnect::AuthorizationPage& page,
                                                               GtkWindow* parent,
                                                               const std::function<void(GtkWindow*)>& shown = {});
};

}  // namespace pravix::desktop
