#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace pravix::desktop {

// Shows the sign-in services' authorization pages. They go to the system browser, as a desktop
// app's sign-in should; on a desktop that has no browser at all the page opens in a small window
// of the app's own instead (a private web session that keeps nothing), which closes itself once
// the sign-in has come back to the app. Main thread only.
class SignInBrowser {
public:
    // True when the page is on its way to being shown.
    static bool show(const std::string& url, GtkWindow* parent);

private:
    static void showInOwnWindow(const std::string& url, GtkWindow* parent);
};

}  // namespace pravix::desktop
