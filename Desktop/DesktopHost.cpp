#include "Desktop/DesktopHost.h"

#include "Desktop/FadeAnimator.h"
#include "Desktop/GtkCompat.h"
#include "Desktop/HostWindow.h"
#include "Desktop/ModelWindows.h"
#include "Desktop/PicturesFolderStore.h"
#include "Desktop/SignInBrowser.h"
#include "Desktop/WebKitGtkEngine.h"
#include "Desktop/WindowScreenshot.h"
#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Platform/WebKit/WebEngineFactory.h"

#include <algorithm>
#include <iostream>

namespace pravix::desktop {

namespace uikit = platform::uikit;

namespace {

constexpr unsigned kSyncIntervalMs = 500;
// A page has loaded; WebKit paints it a moment later, and the screenshot is taken on the first
// frame that shows it. A page that still shows nothing by then is taken as it is.
constexpr unsigned kFirstFrameWaitSeconds = 10;
constexpr unsigned kScreenshotRetryMs = 250;
// Frames the window paints after the page has drawn its images, before the picture: the page's own
// frame reaches the window's in the next one.
constexpr int kFramesAfterPageImages = 2;
// Run in a script world of the host's own, so nothing of the page's scripts sees or hinders it:
// settles once every image of the page has loaded (or failed) and been decoded, and the page has
// drawn two frames since.
constexpr const char* kPageImagesDrawnScript = R"(
await Promise.all(Array.from(document.images, (image) => {
  const loaded = image.complete ? Promise.resolve() : new Promise((settle) => {
    image.addEventListener('load', settle, { once: true });
    image.addEventListener('error', settle, { once: true });
  });
  return loaded.then(() => (image.naturalWidth > 0 ? image.decode() : null)).catch(() => null);
}));
await new Promise((settle) => requestAnimationFrame(() => requestAnimationFrame(settle)));
return true;
)";
constexpr unsigned kFrameWatchRetryMs = 20;
// With no page loaded by then, the screenshot shows whatever is there, and the exit says so.
constexpr unsigned kScreenshotTimeoutSeconds = 60;

bool isWebOrMailURL(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// Pixels per point of the display's first monitor: what a window on it reports as its scale.
double displayScale()
{
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display != nullptr ? gdk_display_get_monitors(display) : nullptr;
    if (monitors == nullptr || g_list_model_get_n_items(monitors) == 0) {
        return 1;
    }
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    const int scale = gdk_monitor_get_scale_factor(monitor);
    g_object_unref(monitor);
    return scale > 0 ? scale : 1;
}

GtkWindow* activeWindow()
{
    GApplication* application = g_application_get_default();
    return application != nullptr ? gtk_application_get_active_window(GTK_APPLICATION(application)) : nullptr;
}

std::string windowTitle()
{
    const auto& bundle = platform::foundation::Bundle::main();
    std::string name = bundle.infoString("CFBundleDisplayName").value_or("Pravix");
    if (const auto& identifier = bundle.bundleIdentifier()) {
        name += " \u2014 " + *identifier;
    }
    return name;
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options, LaunchOptions launch)
    : options_(std::move(options)), launch_(std::move(launch))
{
}

DesktopHost::~DesktopHost()
{
    alive_.reset();
    stopWatchingFrames();
    windows_.clear();
    uninstall();
    if (session_ != nullptr) {
        g_object_unref(session_);
    }
}

bool DesktopHost::openDisplay()
{
    gtkcompat::preferCpuRenderingInWebProcesses();
    return gtk_init_check() != FALSE;
}

void DesktopHost::install()
{
    if (installed_) {
        return;
    }
    installed_ = true;
    // The app lays out for its screen from its first screen on, not only after the first resize:
    // the window opens at the main screen's size, and draws at the display's scale.
    auto& device = platform::foundation::Device::current();
    auto screen = device.mainScreen();
    screen.scale = displayScale();
    device.setMainScreen(screen);
    session_ = gtkcompat::newNetworkSession(launch_.dataDirectory);
    platform::webkit::WebEngineFactory::setDefault(WebKitGtkEngine::factory(session_));

    pictures_ = std::make_shared<PicturesFolderStore>(options_.picturesDirectory);
    platform::photos::PHPhotoLibrary::shared().setStore(pictures_);
    uikit::UIPasteboard::general().setChangeObserver([](const std::optional<std::string>& text) {
        gtkcompat::setClipboardText(text.value_or(""));
    });
    platform::safariservices::SFSafariViewController::setShower(
        [](const platform::foundation::URL& url, platform::safariservices::SFSafariViewController::HandOverResult finished) {
            gtkcompat::launchDefaultHandler(activeWindow(), url.absoluteString(), std::move(finished));
        });
    platform::audiotoolbox::SystemSounds::shared().setPlayer([](platform::audiotoolbox::SystemSoundID) { gtkcompat::beep(); });
    platform::openidconnect::AuthorizationBrowser::setOpener(
        [](const platform::openidconnect::AuthorizationPage& page) -> std::optional<platform::openidconnect::PageCloser> {
            return SignInBrowser::show(page, activeWindow());
        });
    // Web and mail links go to the desktop's handlers; the phone's own schemes (its settings,
    // its store) have nothing to open them here.
    uikit::UIApplication::shared().setURLHandlers(isWebOrMailURL, [](const std::string& url) {
        if (!isWebOrMailURL(url)) {
            return false;
        }
        gtkcompat::launchDefaultHandler(activeWindow(), url);
        return true;
    });

    fades_ = std::make_unique<FadeAnimator>(visibleModelWindows);
    platform::quartzcore::CALayer::setChangeObserver([this](platform::quartzcore::CALayer&) { scheduleSync(); });
    WebKitGtkEngine::setLoadObserver([this](WebKitGtkEngine& engine) { pageLoaded(engine); });
}

void DesktopHost::uninstall()
{
    if (!installed_) {
        return;
    }
    installed_ = false;
    WebKitGtkEngine::setLoadObserver(nullptr);
    platform::quartzcore::CALayer::setChangeObserver(nullptr);
    fades_.reset();
    uikit::UIApplication::shared().setURLHandlers(nullptr, nullptr);
    platform::audiotoolbox::SystemSounds::shared().setPlayer(nullptr);
    platform::openidconnect::AuthorizationBrowser::setOpener(nullptr);
    platform::safariservices::SFSafariViewController::setShower(nullptr);
    uikit::UIPasteboard::general().setChangeObserver(nullptr);
    platform::photos::PHPhotoLibrary::shared().setStore(nullptr);
    platform::webkit::WebEngineFactory::setDefault(nullptr);
}

std::function<int()> DesktopHost::runLoop()
{
    return [this] { return run(); };
}

int DesktopHost::run()
{
    const std::string& bundle = launch_.bundleIdentifier;
    const char* id = g_application_id_is_valid(bundle.c_str()) ? bundle.c_str() : "org.pravix.Pravix";
    // Not unique: several variants (and test runs) may be open at once.
    application_ = gtk_application_new(id, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
        static_cast<DesktopHost*>(data)->activate();
    }), this);
    if (launch_.exitAfterSeconds) {
        g_timeout_add(static_cast<guint>(*launch_.exitAfterSeconds * 1000), +[](gpointer data) -> gboolean {
            static_cast<DesktopHost*>(data)->quit(0);
            return G_SOURCE_REMOVE;
        }, this);
    }
    const int status = g_application_run(G_APPLICATION(application_), 0, nullptr);

    for (unsigned* source : {&syncIdle_, &syncTimer_, &screenshotTimer_, &screenshotRetry_}) {
        if (*source != 0) {
            g_source_remove(*source);
            *source = 0;
        }
    }
    stopWatchingFrames();
    windows_.clear();
    g_object_unref(application_);
    application_ = nullptr;
    return exitStatus_.value_or(status);
}

void DesktopHost::activate()
{
    // The model's windows, not GTK's, decide how long the app runs.
    g_application_hold(G_APPLICATION(application_));
    syncWindows();
    syncTimer_ = g_timeout_add(kSyncIntervalMs, +[](gpointer data) -> gboolean {
        static_cast<DesktopHost*>(data)->syncWindows();
        return G_SOURCE_CONTINUE;
    }, this);
    if (options_.screenshotFile) {
        screenshotTimer_ = g_timeout_add_seconds(kScreenshotTimeoutSeconds, +[](gpointer data) -> gboolean {
            auto* host = static_cast<DesktopHost*>(data);
            host->screenshotTimer_ = 0;
            std::cerr << "pravix: " << (host->screenshotScheduled_ ? "the loaded page showed nothing" : "no page loaded")
                      << " within " << kScreenshotTimeoutSeconds << " seconds\n";
            host->takeScreenshot(false);
            return G_SOURCE_REMOVE;
        }, this);
    }
}

void DesktopHost::syncWindows()
{
    if (application_ == nullptr) {
        return;
    }
    const auto models = visibleModelWindows();
    std::erase_if(windows_, [&models](const auto& host) {
        return std::find(models.begin(), models.end(), host->modelWindow()) == models.end();
    });
    for (const auto& model : models) {
        const bool shown = std::any_of(windows_.begin(), windows_.end(),
            [&model](const auto& host) { return host->modelWindow() == model; });
        if (!shown) {
            windows_.push_back(std::make_unique<HostWindow>(application_, model, fades_.get(), pictures_, windowTitle()));
            windows_.back()->setOnClose([this] { quit(0); });
        }
    }
    for (const auto& host : windows_) {
        host->sync();
    }
}

void DesktopHost::scheduleSync()
{
    if (application_ == nullptr || syncIdle_ != 0) {
        return;
    }
    // Before GTK's own layout and paint of the frame (which run at a lower priority).
    syncIdle_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE + 10, +[](gpointer data) -> gboolean {
        auto* host = static_cast<DesktopHost*>(data);
        host->syncIdle_ = 0;
        host->syncWindows();
        return G_SOURCE_REMOVE;
    }, this, nullptr);
}

void DesktopHost::pageLoaded(WebKitGtkEngine& engine)
{
    if (!options_.screenshotFile || screenshotScheduled_) {
        return;
    }
    screenshotScheduled_ = true;
    loadedPage_ = GTK_WIDGET(g_object_ref(engine.widget()));
    waitForPageImages(engine.webKitView());
    screenshotRetry_ = g_timeout_add_seconds(kFirstFrameWaitSeconds, +[](gpointer data) -> gboolean {
        auto* host = static_cast<DesktopHost*>(data);
        host->screenshotRetry_ = 0;
        host->takeScreenshot(true);
        return G_SOURCE_REMOVE;
    }, this);
    watchFrames();
}

void DesktopHost::waitForPageImages(WebKitWebView* page)
{
    pageQuestion_ = g_cancellable_new();
    gtkcompat::callAsyncJavaScript(page, kPageImagesDrawnScript, "pravix-screenshot", pageQuestion_,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            gtkcompat::callAsyncJavaScriptFinish(WEBKIT_WEB_VIEW(source), result, &error);
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            if (cancelled) {
                return;  // the host has stopped waiting, and may be gone
            }
            // A page whose script failed has nothing more to wait for either.
            auto* host = static_cast<DesktopHost*>(data);
            host->pageImagesDrawn_ = true;
            if (!host->windows_.empty()) {
                gtk_widget_queue_draw(GTK_WIDGET(host->windows_.front()->gtkWindow()));
            }
        },
        this);
}

void DesktopHost::watchFrames()
{
    GdkFrameClock* clock =
        windows_.empty() ? nullptr : gtk_widget_get_frame_clock(GTK_WIDGET(windows_.front()->gtkWindow()));
    if (clock == nullptr) {
        // No window on screen yet: look again shortly.
        frameWatchRetry_ = g_timeout_add(kFrameWatchRetryMs, +[](gpointer data) -> gboolean {
            auto* host = static_cast<DesktopHost*>(data);
            host->frameWatchRetry_ = 0;
            host->watchFrames();
            return G_SOURCE_REMOVE;
        }, this);
        return;
    }
    frameClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    paintHandler_ = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](DesktopHost* host) {
        host->framePainted();
    }), this);
    gtk_widget_queue_draw(GTK_WIDGET(windows_.front()->gtkWindow()));
}

void DesktopHost::framePainted()
{
    if (windows_.empty()) {
        return;
    }
    if (!pageImagesDrawn_) {
        return;  // the page's answer asks for the next frame
    }
    if (++framesSinceImagesDrawn_ < kFramesAfterPageImages) {
        gtk_widget_queue_draw(GTK_WIDGET(windows_.front()->gtkWindow()));
        return;
    }
    // The loaded page itself must show something; a page that is not on screen (loaded in a
    // screen not shown yet) leaves it to the window.
    GtkWidget* shown = loadedPage_ != nullptr && gtk_widget_get_mapped(loadedPage_)
        ? loadedPage_
        : GTK_WIDGET(windows_.front()->gtkWindow());
    if (WindowScreenshot::showsSomething(shown)) {
        takeScreenshot(true);
    }
}

void DesktopHost::stopWatchingFrames()
{
    if (pageQuestion_ != nullptr) {
        g_cancellable_cancel(pageQuestion_);
        g_object_unref(pageQuestion_);
        pageQuestion_ = nullptr;
    }
    if (frameWatchRetry_ != 0) {
        g_source_remove(frameWatchRetry_);
        frameWatchRetry_ = 0;
    }
    if (frameClock_ != nullptr) {
        g_signal_handler_disconnect(frameClock_, paintHandler_);
        g_object_unref(frameClock_);
        frameClock_ = nullptr;
        paintHandler_ = 0;
    }
    if (loadedPage_ != nullptr) {
        g_object_unref(loadedPage_);
        loadedPage_ = nullptr;
    }
}

void DesktopHost::takeScreenshot(bool pageHasLoaded)
{
    std::string problem = "the app has no window";
    if (!windows_.empty()) {
        problem = WindowScreenshot::write(GTK_WIDGET(windows_.front()->gtkWindow()), *options_.screenshotFile);
    }
    if (!problem.empty() && problem != WindowScreenshot::blank && !WindowScreenshot::isWriteFailure(problem) &&
        pageHasLoaded && screenshotTimer_ != 0) {
        // The window may not be on screen yet; try again shortly, while the time-out still stands.
        if (screenshotRetry_ != 0) {
            g_source_remove(screenshotRetry_);
        }
        screenshotRetry_ = g_timeout_add(kScreenshotRetryMs, +[](gpointer data) -> gboolean {
            auto* host = static_cast<DesktopHost*>(data);
            host->screenshotRetry_ = 0;
            host->takeScreenshot(true);
            return G_SOURCE_REMOVE;
        }, this);
        return;
    }
    for (unsigned* source : {&screenshotTimer_, &screenshotRetry_}) {
        if (*source != 0) {
            g_source_remove(*source);
            *source = 0;
        }
    }
    stopWatchingFrames();
    if (!problem.empty()) {
        std::cerr << "pravix: no screenshot: " << problem << "\n";
    }
    quit(problem.empty() && pageHasLoaded ? 0 : 1);
}

void DesktopHost::quit(int status)
{
    if (!exitStatus_) {
        exitStatus_ = status;
    }
    if (application_ != nullptr) {
        g_application_quit(G_APPLICATION(application_));
    }
}

}  // namespace pravix::desktop
