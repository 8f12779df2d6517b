#pragma once

#include "Desktop/DropEnding.h"
#include "Desktop/WindowStage.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace pravix::desktop {

class FadeAnimator;
class PicturesFolderStore;
class ShareDialog;

// One desktop window of the app: a GtkApplicationWindow showing one model window on its stage,
// sized to the model window, plus the share dialog while a share sheet is presented in it.
// Escape goes to the stage first, wherever the focus is; every drag that starts and ends here ends
// (DropEnding).
class HostWindow {
public:
    HostWindow(GtkApplication* application, std::shared_ptr<platform::uikit::UIWindow> window, FadeAnimator* fades,
        std::shared_ptr<PicturesFolderStore> pictures, const std::string& title);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    GtkWindow* gtkWindow() const { return window_; }
    WindowStage& stage() { return stage_; }
    const std::shared_ptr<platform::uikit::UIWindow>& modelWindow() const { return stage_.window(); }
    ShareDialog* shareDialog() const { return shareDialog_.get(); }

    // Runs when the user closes the window.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    // Brings the desktop side up to date with the model: web view placement, a new frame, and
    // the share dialog opened or closed with its sheet.
    void sync();

private:
    WindowStage stage_;
    GtkWindow* window_ = nullptr;
    GtkEventController* keys_ = nullptr;  // owned by window_
    std::unique_ptr<DropEnding> drops_;
    std::shared_ptr<PicturesFolderStore> pictures_;
    std::unique_ptr<ShareDialog> shareDialog_;
    std::function<void()> onClose_;
};

}  // namespace pravix::desktop
