#include "Desktop/SignInBrowser.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <iostream>

namespace pravix::desktop {

namespace {

// The loopback redirect of a desktop sign-in: the app has its answer once this page has loaded.
bool isSignInRedirect(const char* uri) {
    const std::string text = uri != nullptr ? uri : "";
    return text.rfind("http://127.0.0.1:", 0) == 0 && text.find("/callback?") != std::string::npos;
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_FINISHED && isSignInRedirect(webkit_web_view_get_uri(view))) {
        // A moment to read "you can close this window", then it closes by itself.
        // The window may be closed by hand meanwhile: the timer holds a reference of its own.
        g_timeout_add_full(G_PRIORITY_DEFAULT, 1500, +[](gpointer data) -> gboolean {
            gtk_window_destroy(GTK_WINDOW(data));
            return G_SOURCE_REMOVE;
        }, g_object_ref(window), g_object_unref);
    }
}

}  // namespace

void SignInBrowser::showInOwnWindow(const std::string& url, GtkWindow* parent) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Sign in");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 640);
    if (parent != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    }
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    g_object_unref(session);  // the view holds it
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), window);
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    gtk_window_present(GTK_WINDOW(window));
}

bool SignInBrowser::show(const std::string& url, GtkWindow* parent) {
#if GTK_CHECK_VERSION(4, 10, 0)
    GtkUriLauncher* launcher = gtk_uri_launcher_new(url.c_str());
    gtk_uri_launcher_launch(launcher, parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* owner = static_cast<GtkWindow*>(data);
            GError* error = nullptr;
            if (!gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(source), result, &error)) {
                std::cerr << "pravix: no browser for the sign-in page ("
                          << (error != nullptr ? error->message : "unknown error") << "); showing it here\n";
                g_clear_error(&error);
                showInOwnWindow(gtk_uri_launcher_get_uri(GTK_URI_LAUNCHER(source)), owner);
            }
            g_object_unref(source);
        },
        parent);
#else
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::cerr << "pravix: no browser for the sign-in page (" << (error != nullptr ? error->message : "unknown error")
                  << "); showing it here\n";
        g_clear_error(&error);
        showInOwnWindow(url, parent);
    }
#endif
    return true;
}

}  // namespace pravix::desktop
