#pragma once

#include "Desktop/DesktopOptions.h"
#include "Pravix/Shell/LaunchOptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _GCancellable GCancellable;
typedef struct _GdkFrameClock GdkFrameClock;
typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitWebView WebKitWebView;

namespace pravix::desktop {

class FadeAnimator;
class HostWindow;
class PicturesFolderStore;
class WebKitGtkEngine;

// The Linux desktop host. It puts the real engines behind the platform's stand-ins (WebKitGTK web
// views, a pictures folder for the photo library, the GDK clipboard for the pasteboard, the
// default browser for the in-app browser and for opened web links, a beep for system sounds),
// then runs a GtkApplication with one window per visible model window, kept in step with the
// model (a change hook on the layers, and a slow periodic pass as a safety net).
//
// Use: openDisplay(), install() before the app launches (web views made earlier would be
// headless), then hand runLoop() to the app's launch. Main thread only.
class DesktopHost {
public:
    DesktopHost(DesktopOptions options, LaunchOptions launch);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Connects to the display (GTK's set-up); false when there is none.
    static bool openDisplay();

    void install();
    std::function<int()> runLoop();

    // The windows shown now (for tests).
    const std::vector<std::unique_ptr<HostWindow>>& windows() const { return windows_; }
    // Brings every window in step with the model now.
    void syncWindows();

private:
    int run();
    void activate();
    void scheduleSync();
    void pageLoaded(WebKitGtkEngine& engine);
    void watchFrames();
    void framePainted();
    // Asks the loaded page to tell when its images have been decoded and drawn.
    void waitForPageImages(WebKitWebView* page);
    void stopWatchingFrames();
    void takeScreenshot(bool pageHasLoaded);
    void quit(int status);
    void uninstall();

    DesktopOptions options_;
    LaunchOptions launch_;
    GtkApplication* application_ = nullptr;
    WebKitNetworkSession* session_ = nullptr;
    std::unique_ptr<FadeAnimator> fades_;
    std::shared_ptr<PicturesFolderStore> pictures_;
    std::vector<std::unique_ptr<HostWindow>> windows_;
    std::optional<int> exitStatus_;
    unsigned syncIdle_ = 0;
    unsigned syncTimer_ = 0;
    unsigned screenshotTimer_ = 0;
    unsigned screenshotRetry_ = 0;
    unsigned frameWatchRetry_ = 0;
    // The screenshot waits for the first painted frame that shows the loaded page.
    GtkWidget* loadedPage_ = nullptr;
    GdkFrameClock* frameClock_ = nullptr;
    unsigned long paintHandler_ = 0;
    bool installed_ = false;
    bool screenshotScheduled_ = false;
    // The page has drawn its images; the picture is taken on a frame after that.
    bool pageImagesDrawn_ = false;
    int framesSinceImagesDrawn_ = 0;
    GCancellable* pageQuestion_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pravix::desktop
