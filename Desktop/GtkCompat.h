#pragma once

// Every call whose form depends on the GTK or WebKitGTK version lives behind these functions, so a
// move to another version touches this file pair only. Built against GTK 4 and WebKitGTK 6.0.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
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

// Message handlers in the script world `world`, and the detailed signal their messages arrive on
// (its handler takes the message body as a JSCValue).
bool registerScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name, const char* world);
void unregisterScriptMessageHandler(WebKitUserContentManager* manager, const std::string& name, const char* world);
std::string scriptMessageSignal(const std::string& name);

// A user script for the page's world (`world` null) or another; the caller owns the reference.
WebKitUserScript* newUserScript(const std::string& source, bool topFrameOnly, bool atDocumentStart, const char* world);

// Runs `script` in the main frame's page world, or in the script world `world`.
void evaluateJavaScript(WebKitWebView* webView, const std::string& script, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer userData, const char* world = nullptr);
JSCValue* evaluateJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error);
// A question to the page's web process that changes nothing: its answer comes after everything the
// page sent before the page read the question.
void askPageRoundTrip(WebKitWebView* webView, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer userData);
void finishPageRoundTrip(WebKitWebView* webView, GAsyncResult* result);

// The error domain and code of an exception thrown by an evaluated script.
bool isScriptExceptionError(const GError* error);

// A page value as JSON text; empty for `undefined` and for values JSON cannot hold (functions).
std::optional<std::string> jsonOfValue(JSCValue* value);

// Opens `uri` with the user's default handler (the browser for web pages). `finished`, if set, runs
// once on the main loop when the launch has ended: with the reason when nothing was opened.
using LaunchFinished = std::function<void(std::optional<std::string> failure)>;
void launchDefaultHandler(GtkWindow* parent, const std::string& uri, LaunchFinished finished = {});
void beep();
void setClipboardText(const std::string& text);

// Runs `body` as the body of an async function in the main frame, in the script world of that name
// (not the page's own), and answers once the promise it returns has settled.
void callAsyncJavaScript(WebKitWebView* webView, const std::string& body, const std::string& worldName,
    GCancellable* cancellable, GAsyncReadyCallback callback, gpointer userData);
// False, with `error` set, when the call threw or was cancelled.
bool callAsyncJavaScriptFinish(WebKitWebView* webView, GAsyncResult* result, GError** error);

// Writes the texture as a PNG file; empty on success, else why the file could not be written.
std::string saveTexturePNG(GdkTexture* texture, const std::filesystem::path& file);

}  // namespace pravix::desktop::gtkcompat
