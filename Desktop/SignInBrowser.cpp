#include "Desktop/SignInBrowser.h"

#include "Desktop/GtkCompat.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <iostream>
#include <memory>
#include <utility>

namespace pravix::desktop {

namespace {

using platform::openidconnect::AuthorizationPage;
using platform::openidconnect::PageCloser;

// One sign-in page as the app shows it: the system browser's, or the app's own window.
struct ShownPage {
    AuthorizationPage page;
    GtkWindow* window = nullptr;  // the app's own window while it is open
    bool ended = false;           // the sign-in took the page away
    bool cameBack = false;        // the loopback redirect has loaded: the sign-in has its answer
};

constexpr const char* pageKey = "pravix-sign-in-page";

// The loopback redirect of a desktop sign-in: the app has its answer once this page has loaded.
bool isSignInRedirect(const char* uri) {
    const std::string text = uri != nullptr ? uri : "";
    return text.rfind("http://127.0.0.1:", 0) == 0 && text.find("/callback?") != std::string::npos;
}

ShownPage& pageOf(GtkWindow* window) {
    return **static_cast<std::shared_ptr<ShownPage>*>(g_object_get_data(G_OBJECT(window), pageKey));
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_FINISHED && isSignInRedirect(webkit_web_view_get_uri(view))) {
        pageOf(GTK_WINDOW(window)).cameBack = true;
        // A moment to read "you can close this window", then it closes by itself.
        // The window may be closed by hand meanwhile: the timer holds a reference of its own.
        g_timeout_add_full(G_PRIORITY_DEFAULT, 1500, +[](gpointer data) -> gboolean {
            gtk_window_destroy(GTK_WINDOW(data));
            return G_SOURCE_REMOVE;
        }, g_object_ref(window), g_object_unref);
    }
}

void titleChanged(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title != nullptr && *title != '\0' ? title : "Sign in");
}

// The person closes the window (its close button, the window manager): a sign-in still waiting
// for its page is cancelled.
gboolean closeRequested(GtkWindow* window, gpointer) {
    ShownPage& shown = pageOf(window);
    if (!shown.ended && !shown.cameBack && shown.page.dismissed) {
        shown.ended = true;
        auto dismissed = std::move(shown.page.dismissed);
        dismissed();
    }
    return FALSE;  // let it close
}

void destroyed(GtkWidget* window, gpointer) { pageOf(GTK_WINDOW(window)).window = nullptr; }

PageCloser closerFor(std::shared_ptr<ShownPage> shown) {
    return [shown = std::move(shown)] {
        if (shown->ended) {
            return;
        }
        shown->ended = true;
        if (shown->window != nullptr) {
            gtk_window_destroy(shown->window);
        }
    };
}

void openOwnWindow(const std::shared_ptr<ShownPage>& shown, GtkWindow* parent,
                   const std::function<void(GtkWindow*)>& onScreen) {
    GtkWidget* window = gtk_window_new();
    shown->window = GTK_WINDOW(window);
    g_object_set_data_full(G_OBJECT(window), pageKey, new std::shared_ptr<ShownPage>(shown),
                           [](gpointer data) { delete static_cast<std::shared_ptr<ShownPage>*>(data); });
    gtk_window_set_title(GTK_WINDOW(window), "Sign in");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 640);
    if (parent != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    }
    g_signal_connect(window, "close-request", G_CALLBACK(closeRequested), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(destroyed), nullptr);
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    gtkcompat::paintWithoutGpu(WEBKIT_WEB_VIEW(view));
    g_object_unref(session);  // the view holds it
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), window);
    g_signal_connect(view, "notify::title", G_CALLBACK(titleChanged), window);
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), shown->page.url.c_str());
    gtk_window_present(GTK_WINDOW(window));
    if (onScreen) {
        onScreen(GTK_WINDOW(window));
    }
}

}  // namespace

PageCloser SignInBrowser::showInOwnWindow(const AuthorizationPage& page, GtkWindow* parent,
                                          const std::function<void(GtkWindow*)>& shown) {
    auto state = std::make_shared<ShownPage>();
    state->page = page;
    openOwnWindow(state, parent, shown);
    return closerFor(state);
}

PageCloser SignInBrowser::show(const AuthorizationPage& page, GtkWindow* parent) {
    auto state = std::make_shared<ShownPage>();
    state->page = page;
#if GTK_CHECK_VERSION(4, 10, 0)
    struct Launch {
        std::shared_ptr<ShownPage> shown;
        GtkWindow* parent;  // a reference of its own
    };
    GtkUriLauncher* launcher = gtk_uri_launcher_new(page.url.c_str());
    gtk_uri_launcher_launch(launcher, parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
            GError* error = nullptr;
            if (!gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(source), result, &error)) {
                std::cerr << "pravix: no browser for the sign-in page ("
                          << (error != nullptr ? error->message : "unknown error") << "); showing it here\n";
                g_clear_error(&error);
                // Unless the sign-in has ended meanwhile.
                if (!launch->shown->ended) {
                    openOwnWindow(launch->shown, launch->parent, {});
                }
            }
            if (launch->parent != nullptr) {
                g_object_unref(launch->parent);
            }
            g_object_unref(source);
        },
        new Launch{state, parent != nullptr ? GTK_WINDOW(g_object_ref(parent)) : nullptr});
#else
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(page.url.c_str(), nullptr, &error)) {
        std::cerr << "pravix: no browser for the sign-in page (" << (error != nullptr ? error->message : "unknown error")
                  << "); showing it here\n";
        g_clear_error(&error);
        openOwnWindow(state, parent, {});
    }
#endif
    return closerFor(state);
}

}  // namespace pravix::desktop
