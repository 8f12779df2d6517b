/*
 * Builds and tears down the GTK window that hosts one model window, and keeps a share dialog in
 * step with whatever share sheet the model presents. The constructor puts the stage's widget in
 * the window, sends Escape to the stage in the capture phase and turns close requests into the
 * onClose_ callback. sync() first brings the stage up to date, then walks the model's presentation
 * chain to decide whether the current dialog still matches its sheet. The destructor undoes this
 * wiring, dropping the dialog and drop handling before destroying the window they were given.
 */
#include "Desktop/HostWindow.h"

#include "Desktop/PicturesFolderStore.h"
#include "Desktop/ShareDialog.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIViewController.h"

#include <cmath>

namespace pravix::desktop {

namespace uikit = platform::uikit;

namespace {

// The share sheet shown in the window now: presented somewhere along the chain and not leaving.
std::shared_ptr<uikit::UIActivityViewController> presentedShareSheet(const uikit::UIWindow& window)
{
    // Keeps the deepest sheet found: the loop walks down from the root through each
    // presentedViewController, so a later match replaces an earlier one.
    std::shared_ptr<uikit::UIActivityViewController> sheet;
    auto controller = window.rootViewController();
    // The depth cap of 32 bounds the walk; the check below only stops a controller that presents
    // itself.
    for (int depth = 0; controller && depth < 32; ++depth) {
        auto presented = controller->presentedViewController();
        if (!presented || presented == controller) {
            break;
        }
        // A sheet already being dismissed is skipped, so sync() closes its dialog without waiting
        // for the dismissal to finish.
        if (auto candidate = std::dynamic_pointer_cast<uikit::UIActivityViewController>(presented);
            candidate && !candidate->isBeingDismissed()) {
            sheet = candidate;
        }
        controller = presented;
    }
    return sheet;
}

}  // namespace

HostWindow::HostWindow(GtkApplication* application, std::shared_ptr<uikit::UIWindow> window, FadeAnimator* fades,
    std::shared_ptr<PicturesFolderStore> pictures, const std::string& title)
    : stage_(std::move(window), fades), pictures_(std::move(pictures))
{
    window_ = GTK_WINDOW(gtk_application_window_new(application));
    // Holds a reference of its own, released by the destructor's g_object_unref after
    // gtk_window_destroy.
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, title.c_str());
    const auto size = stage_.window()->bounds().size;
    gtk_window_set_default_size(window_, static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    gtk_window_set_child(window_, stage_.widget());
    // Capture phase: Escape closes a sheet also while a page in the window has the focus.
    keys_ = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
    g_signal_connect(keys_, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                                         gpointer data) -> gboolean {
        auto* host = static_cast<HostWindow*>(data);
        // The key stops here only when it is Escape and the stage consumed it; any other key, or
        // an Escape the stage declines, goes on to the focused widget.
        return keyval == GDK_KEY_Escape && host->stage_.escape() ? TRUE : FALSE;
    }), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), keys_);
    drops_ = std::make_unique<DropEnding>(GTK_WIDGET(window_));
    g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer data) -> gboolean {
        auto* host = static_cast<HostWindow*>(data);
        if (host->onClose_) {
            host->onClose_();
        }
        return TRUE;  // the host tears the window down with the rest
    }), this);
    stage_.sync();
    gtk_window_present(window_);
}

HostWindow::~HostWindow()
{
    shareDialog_.reset();
    drops_.reset();
    // Only the close-request handler is connected on window_; the key handler leaves with keys_
    // when the controller is removed next.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_remove_controller(GTK_WIDGET(window_), keys_);
    gtk_window_set_child(window_, nullptr);
    gtk_window_destroy(window_);
    g_object_unref(window_);
}

void HostWindow::sync()
{
    stage_.sync();
    const auto sheet = presentedShareSheet(*stage_.window());
    // A dialog whose sheet is no longer the presented one (dismissed, or replaced by another) is
    // closed first, so the next step can open one for the new sheet in the same call.
    if (shareDialog_ && shareDialog_->sheet() != sheet) {
        shareDialog_.reset();
    }
    if (sheet && !shareDialog_) {
        shareDialog_ = std::make_unique<ShareDialog>(window_, sheet, pictures_);
    }
}

}  // namespace pravix::desktop
