#pragma once

#include "Platform/UIKit/UIActivityViewController.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pravix::desktop {

class PicturesFolderStore;

// The share sheet on the desktop: a dialog showing what is shared (texts, images) with the
// activities the desktop has: copy the text, save the image into the pictures folder, or close.
// Choosing ends the sheet as the platform's would (UIActivityViewController::finish with the
// platform's activity type, or cancelled when closed). Main thread only.
class ShareDialog {
public:
    static constexpr const char* copyActivity = "com.apple.UIKit.activity.CopyToPasteboard";
    static constexpr const char* saveImageActivity = "com.apple.UIKit.activity.SaveToCameraRoll";

    ShareDialog(GtkWindow* parent, std::shared_ptr<platform::uikit::UIActivityViewController> sheet,
        std::shared_ptr<PicturesFolderStore> pictures);
    ~ShareDialog();
    ShareDialog(const ShareDialog&) = delete;
    ShareDialog& operator=(const ShareDialog&) = delete;

    // The sheet this dialog shows, while it lives.
    std::shared_ptr<platform::uikit::UIActivityViewController> sheet() const { return sheet_.lock(); }
    GtkWindow* window() const { return window_; }

    // What the dialog's buttons do; tests call them directly.
    void copyText();
    void saveImage();
    void cancel();

private:
    struct Button;
    void addButton(GtkWidget* box, const char* label, void (ShareDialog::*action)());
    void finish(std::optional<std::string> activity, bool completed);

    std::weak_ptr<platform::uikit::UIActivityViewController> sheet_;
    std::shared_ptr<PicturesFolderStore> pictures_;
    GtkWindow* window_ = nullptr;
    std::vector<std::unique_ptr<Button>> buttons_;
    bool finished_ = false;
};

}  // namespace pravix::desktop
