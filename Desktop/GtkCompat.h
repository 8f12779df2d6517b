#pragma once

// Every call whose form depends on the GTK or WebKitGTK version lives behind these functions, so a
// move to another version touches this file pair only. Built against GTK 4 and WebKitGTK 6.0.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pravix::desktop::gtkcompat {

// A network session that keeps cookies, caches and web storage under `dataDirectory`, or one that
// keeps nothing when the directory is empty. The caller owns the returned reference.
WebKitNetworkSession* newNetworkSession(const std::filesystem::path& dataDirectory);

// A web view of `session` whose scripts and message handlers come from `manager`. The caller owns
// the returned (non-floating) reference.
WebKitWebView* newWebView(WebKitNetworkSession* session, WebKitUserContentManager* manager);

// Pages are painted by the CPU, without accelerated compositing: the GL drivers of machines without
// a GPU (software GL under X) brought web processes down under load, and the app's pages need no
// GPU. preferCpuRenderingInWebProcesses runs before the first web process starts.
void paintWithoutGpu(WebKitWebView* webView);
void preferCpuRenderingInWebProcesses();

// Message handlers in the page's own script world, and the detailed signal their messages arrive
// on (its handler takes the message body as a JSCValue).
bool registerScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name);
void unregisterScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name);
std::string scriptMessageSignal(const std::string& name);

// Runs `script` in the main frame's page world.
void evaluateJavaScript(WebKitWebView* webView, const std::string& script, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer userData);
JSCValue* evaluateJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error);
// The error domain and code of an exception thrown by an evaluated script.
bool isScriptExceptionError(const GError* error);

// A page value as JSON text; empty for `undefined` and for values JSON cannot hold (functions).
std::optional<std::string> jsonOfValue(JSCValue* value);

// Opens `uri` with the user's default handler (the browser for web pages).
void launchDefaultHandler(GtkWindow* parent, const std::string& uri);
void beep();
void setClipboardText(const std::string& text);

// Writes the texture as a PNG file; false when the file could not be written.
bool saveTexturePNG(GdkTexture* texture, const std::filesystem::path& file);

}  // namespace pravix::desktop::gtkcompat
