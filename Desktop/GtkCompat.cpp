/*
 * Thin wrappers over WebKitGTK, GTK, GDK and GLib calls for the desktop host. They create network
 * sessions and web views, register script message handlers and user scripts, and run JavaScript,
 * reading results back as JSON. They also open URIs with the default handler, beep, set the
 * clipboard and write textures as PNG files. Failures come back as a bool, an empty optional or a
 * message string, and a launch's outcome goes to the caller's callback.
 */
#include "Desktop/GtkCompat.h"

#include <iostream>
#include <memory>
#include <utility>

namespace pravix::desktop::gtkcompat {

WebKitNetworkSession* newNetworkSession(const std::filesystem::path& dataDirectory)
{
    // An empty path gives an ephemeral session, so nothing is kept on disk.
    if (dataDirectory.empty()) {
        return webkit_network_session_new_ephemeral();
    }
    // For "/x" the session uses "/x/webkit/data" and "/x/webkit/cache".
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
    // Every view made here paints without the GPU; the caller owns the reference taken by
    // ref_sink.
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

bool registerScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name, const char* world)
{
    return webkit_user_content_manager_register_script_message_handler(manager, name.c_str(), world) != FALSE;
}

void unregisterScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name, const char* world)
{
    webkit_user_content_manager_unregister_script_message_handler(manager, name.c_str(), world);
}

WebKitUserScript* newUserScript(const std::string& source, bool topFrameOnly, bool atDocumentStart, const char* world)
{
    // The two flags map straight onto WebKit's frame and timing choices.
    const auto frames = topFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    const auto time = atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
    // A null world puts the script in the page's default world; a name puts it in that isolated
    // world.
    if (world == nullptr) {
        return webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
    }
    return webkit_user_script_new_for_world(source.c_str(), frames, time, world, nullptr, nullptr);
}

std::string scriptMessageSignal(const std::string& name)
{
    // A detailed signal: "script-message-received::save" reaches only handlers for the name
    // "save".
    return "script-message-received::" + name;
}

void evaluateJavaScript(WebKitWebView* webView, const std::string& script, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer userData, const char* world)
{
    // The length is passed explicitly, and a null world runs the script in the page's default
    // world.
    webkit_web_view_evaluate_javascript(webView, script.data(), static_cast<gssize>(script.size()), world,
        nullptr, cancellable, callback, userData);
}

JSCValue* evaluateJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error)
{
    return webkit_web_view_evaluate_javascript_finish(webView, result, error);
}

void askPageRoundTrip(WebKitWebView* webView, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer userData)
{
    // The copy query serves only as a request that goes to the web process and back;
    // finishPageRoundTrip throws the answer away.
    webkit_web_view_can_execute_editing_command(webView, WEBKIT_EDITING_COMMAND_COPY, cancellable, callback, userData);
}

void finishPageRoundTrip(WebKitWebView* webView, GAsyncResult* result)
{
    GError* error = nullptr;
    webkit_web_view_can_execute_editing_command_finish(webView, result, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
}

bool isScriptExceptionError(const GError* error)
{
    // Only a script that threw matches; other failures such as cancellation do not.
    return error != nullptr && error->domain == WEBKIT_JAVASCRIPT_ERROR
        && error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED;
}

std::optional<std::string> jsonOfValue(JSCValue* value)
{
    // Undefined values and functions have no JSON form, so neither yields text.
    if (value == nullptr || jsc_value_is_undefined(value) || jsc_value_is_function(value)) {
        return std::nullopt;
    }
    // Indent 0 gives compact JSON; the returned string is the caller's, hence the g_free below.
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

namespace {

// Whoever asked learns how the launch ended: one that failed must never look like one that worked.
void reportLaunch(const std::string& target, const GError* error, const LaunchFinished& finished)
{
    std::optional<std::string> failure;
    if (error != nullptr) {
        // A failure always carries some message, so it can never be read as success.
        failure = error->message != nullptr ? error->message : "unknown error";
        std::cerr << "pravix: could not open " << target << ": " << *failure << "\n";
    }
    if (finished) {
        // Called with an empty optional on success.
        finished(failure);
    }
}

}  // namespace

void launchDefaultHandler(GtkWindow* parent, const std::string& uri, LaunchFinished finished)
{
#if GTK_CHECK_VERSION(4, 10, 0)
    // Asynchronous on GTK 4.10 and later: the callback takes back the heap-allocated
    // LaunchFinished and unrefs the launcher.
    GtkUriLauncher* launcher = gtk_uri_launcher_new(uri.c_str());
    gtk_uri_launcher_launch(launcher, parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<LaunchFinished> done(static_cast<LaunchFinished*>(data));
            GError* error = nullptr;
            gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(source), result, &error);
            reportLaunch(gtk_uri_launcher_get_uri(GTK_URI_LAUNCHER(source)), error, *done);
            g_clear_error(&error);
            g_object_unref(source);
        },
        new LaunchFinished(std::move(finished)));
#else
    (void)parent;
    // Before GTK 4.10 the launch is synchronous, so finished runs before this function returns.
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    reportLaunch(uri, error, finished);
    g_clear_error(&error);
#endif
}

void beep()
{
    // With no display these do nothing.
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

void callAsyncJavaScript(WebKitWebView* webView, const std::string& body, const std::string& worldName,
    GCancellable* cancellable, GAsyncReadyCallback callback, gpointer userData)
{
    // The body runs as an async function with no arguments in the named world; only success or
    // failure is kept.
    webkit_web_view_call_async_javascript_function(webView, body.c_str(), static_cast<gssize>(body.size()), nullptr,
        worldName.c_str(), nullptr, cancellable, callback, userData);
}

bool callAsyncJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error)
{
    // A non-null value means success, and since it is not used it is released at once.
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(webView, result, error);
    if (value == nullptr) {
        return false;
    }
    g_object_unref(value);
    return true;
}

std::string saveTexturePNG(GdkTexture* texture, const std::filesystem::path& file)
{
    // Through GLib's file writing rather than gdk_texture_save_to_png, which keeps the reason to itself.
    GBytes* png = gdk_texture_save_to_png_bytes(texture);
    gsize size = 0;
    const auto* data = static_cast<const gchar*>(g_bytes_get_data(png, &size));
    GError* error = nullptr;
    // g_file_set_contents replaces the file as a whole and reports why it failed.
    const bool saved = g_file_set_contents(file.c_str(), data, static_cast<gssize>(size), &error) != FALSE;
    g_bytes_unref(png);
    // An empty string means the file was written; otherwise it holds GLib's reason.
    std::string problem;
    if (!saved) {
        problem = error != nullptr && error->message != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
    }
    return problem;
}

}  // namespace pravix::desktop::gtkcompat
