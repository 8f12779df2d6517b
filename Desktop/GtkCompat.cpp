#include "Desktop/GtkCompat.h"

#include <iostream>

namespace pravix::desktop::gtkcompat {

WebKitNetworkSession* newNetworkSession(const std::filesystem::path& dataDirectory)
{
    if (dataDirectory.empty()) {
        return webkit_network_session_new_ephemeral();
    }
    const std::string data = (dataDirectory / "webkit" / "data").string();
    const std::string cache = (dataDirectory / "webkit" / "cache").string();
    return webkit_network_session_new(data.c_str(), cache.c_str());
}

WebKitWebView* newWebView(WebKitNetworkSession* session, WebKitUserContentManager* manager)
{
    GObject* object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
        "user-content-manager", manager, nullptr));
    // GtkWidgets start floating; the engine holds the view on its own, parented or not.
    g_object_ref_sink(object);
    paintWithoutGpu(WEBKIT_WEB_VIEW(object));
    return WEBKIT_WEB_VIEW(object);
}

void paintWithoutGpu(WebKitWebView* webView)
{
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(webView), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void preferCpuRenderingInWebProcesses()
{
    // Read by every web process WebKit starts, which inherit this environment. A value the user set
    // is kept.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

bool registerScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name)
{
    return webkit_user_content_manager_register_script_message_handler(manager, name.c_str(), nullptr) != FALSE;
}

void unregisterScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name)
{
    webkit_user_content_manager_unregister_script_message_handler(manager, name.c_str(), nullptr);
}

std::string scriptMessageSignal(const std::string& name)
{
    return "script-message-received::" + name;
}

void evaluateJavaScript(WebKitWebView* webView, const std::string& script, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer userData)
{
    webkit_web_view_evaluate_javascript(webView, script.data(), static_cast<gssize>(script.size()), nullptr,
        nullptr, cancellable, callback, userData);
}

JSCValue* evaluateJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error)
{
    return webkit_web_view_evaluate_javascript_finish(webView, result, error);
}

bool isScriptExceptionError(const GError* error)
{
    return error != nullptr && error->domain == WEBKIT_JAVASCRIPT_ERROR
        && error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED;
}

std::optional<std::string> jsonOfValue(JSCValue* value)
{
    if (value == nullptr || jsc_value_is_undefined(value) || jsc_value_is_function(value)) {
        return std::nullopt;
    }
    char* json = jsc_value_to_json(value, 0);
    if (json == nullptr) {
        // A conversion failure leaves an exception on the context; it must not leak into the page.
        if (JSCContext* context = jsc_value_get_context(value)) {
            jsc_context_clear_exception(context);
        }
        return std::nullopt;
    }
    std::string text(json);
    g_free(json);
    return text;
}

void launchDefaultHandler(GtkWindow* parent, const std::string& uri)
{
#if GTK_CHECK_VERSION(4, 10, 0)
    GtkUriLauncher* launcher = gtk_uri_launcher_new(uri.c_str());
    gtk_uri_launcher_launch(launcher, parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            if (!gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(source), result, &error)) {
                std::cerr << "pravix: could not open " << gtk_uri_launcher_get_uri(GTK_URI_LAUNCHER(source)) << ": "
                          << (error != nullptr ? error->message : "unknown error") << "\n";
                g_clear_error(&error);
            }
            g_object_unref(source);
        },
        nullptr);
#else
    (void)parent;
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::cerr << "pravix: could not open " << uri << ": " << (error != nullptr ? error->message : "unknown error")
                  << "\n";
        g_clear_error(&error);
    }
#endif
}

void beep()
{
    if (GdkDisplay* display = gdk_display_get_default()) {
        gdk_display_beep(display);
    }
}

void setClipboardText(const std::string& text)
{
    if (GdkDisplay* display = gdk_display_get_default()) {
        gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
    }
}

bool saveTexturePNG(GdkTexture* texture, const std::filesystem::path& file)
{
    return gdk_texture_save_to_png(texture, file.c_str()) != FALSE;
}

}  // namespace pravix::desktop::gtkcompat
