/*
 * Builds a modal GTK window over a share sheet. It shows the sheet's text items joined by newlines
 * as selectable text, a preview of its first image, and buttons to copy, save or close; the first
 * two appear only when there is something to act on and the sheet does not exclude them. Every way
 * out (a button, the window's close request, Escape) goes through finish, which acts once, hides
 * the window and tells the sheet which activity ended it and whether it completed. The sheet is
 * held weakly, so a sheet gone meanwhile is simply not told.
 */
#include "Desktop/ShareDialog.h"

#include "Desktop/GtkCompat.h"
#include "Desktop/PicturesFolderStore.h"

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;

// Binds a button's click to a member action. It is stored in buttons_, so the pointer given to GTK
// lives as long as the dialog.
struct ShareDialog::Button {
    ShareDialog* dialog;
    void (ShareDialog::*action)();
};

namespace {

// Joins only the string items, one per line: the items "a", an image and "b" give "a" and "b" on
// two lines.
std::string joinedText(const uikit::UIActivityViewController& sheet)
{
    std::string text;
    for (const auto& item : sheet.activityItems()) {
        if (const auto* piece = std::get_if<std::string>(&item)) {
            text += text.empty() ? *piece : "\n" + *piece;
        }
    }
    return text;
}

// Null when the sheet has no image item; only the first image is previewed or saved.
const uikit::UIImage* firstImage(const uikit::UIActivityViewController& sheet)
{
    for (const auto& item : sheet.activityItems()) {
        if (const auto* image = std::get_if<uikit::UIImage>(&item)) {
            return image;
        }
    }
    return nullptr;
}

bool excluded(const uikit::UIActivityViewController& sheet, const char* activity)
{
    const auto& types = sheet.excludedActivityTypes();
    return std::find(types.begin(), types.end(), activity) != types.end();
}

// Encodes the image as PNG and decodes it into a texture for a fixed 240 by 180 preview. Returns
// null when either step fails, and then no preview is shown. The picture holds its own reference
// to the texture, so this one is released.
GtkWidget* picture(const uikit::UIImage& image)
{
    const auto png = image.pngData();
    if (!png) {
        return nullptr;
    }
    GBytes* bytes = g_bytes_new(png->data(), png->size());
    GdkTexture* texture = gdk_texture_new_from_bytes(bytes, nullptr);
    g_bytes_unref(bytes);
    if (texture == nullptr) {
        return nullptr;
    }
    GtkWidget* widget = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
    g_object_unref(texture);
    gtk_widget_set_size_request(widget, 240, 180);
    return widget;
}

}  // namespace

ShareDialog::ShareDialog(GtkWindow* parent, std::shared_ptr<uikit::UIActivityViewController> sheet,
    std::shared_ptr<PicturesFolderStore> pictures)
    : sheet_(sheet), pictures_(std::move(pictures))
{
    window_ = GTK_WINDOW(gtk_window_new());
    // Holds a reference of the dialog's own, released in the destructor after the window is
    // destroyed.
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, "Share");
    gtk_window_set_modal(window_, TRUE);
    gtk_window_set_transient_for(window_, parent);
    gtk_window_set_default_size(window_, 320, -1);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_top(box, 16);
    gtk_widget_set_margin_bottom(box, 16);
    gtk_widget_set_margin_start(box, 16);
    gtk_widget_set_margin_end(box, 16);

    const std::string text = joinedText(*sheet);
    if (!text.empty()) {
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_selectable(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        gtk_box_append(GTK_BOX(box), label);
    }
    const uikit::UIImage* image = firstImage(*sheet);
    if (image != nullptr) {
        if (GtkWidget* preview = picture(*image)) {
            gtk_box_append(GTK_BOX(box), preview);
        }
    }

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(row, GTK_ALIGN_END);
    // Copy needs text and Save Image needs an image, and either is left out when the sheet
    // excludes its activity; Close is always offered.
    if (!text.empty() && !excluded(*sheet, copyActivity)) {
        addButton(row, "Copy", &ShareDialog::copyText);
    }
    if (image != nullptr && !excluded(*sheet, saveImageActivity)) {
        addButton(row, "Save Image", &ShareDialog::saveImage);
    }
    addButton(row, "Close", &ShareDialog::cancel);
    gtk_box_append(GTK_BOX(box), row);
    gtk_window_set_child(window_, box);

    // Turns the window manager's close into cancel, so the sheet hears of it like any other
    // ending.
    g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer data) -> gboolean {
        static_cast<ShareDialog*>(data)->cancel();
        return TRUE;  // the host closes the dialog once the sheet has gone
    }), this);
    // Escape dismisses the dialog as a system sheet's own gesture does: nothing shared. Capture
    // phase, so that a focused button or the selectable text does not keep the key.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                                         gpointer data) -> gboolean {
        // Other keys go on to the focused widget.
        if (keyval != GDK_KEY_Escape) {
            return FALSE;
        }
        static_cast<ShareDialog*>(data)->cancel();
        return TRUE;
    }), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), keys);
    gtk_window_present(window_);
}

ShareDialog::~ShareDialog()
{
    // The window's handlers carry this pointer, so they are disconnected before the window is
    // destroyed.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_window_destroy(window_);
    g_object_unref(window_);
}

void ShareDialog::addButton(GtkWidget* box, const char* label, void (ShareDialog::*action)())
{
    GtkWidget* button = gtk_button_new_with_label(label);
    // Each Button has its own heap allocation, so growing buttons_ does not move what earlier
    // buttons were given.
    buttons_.push_back(std::make_unique<Button>(Button{this, action}));
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        const auto* chosen = static_cast<Button*>(data);
        (chosen->dialog->*chosen->action)();
    }), buttons_.back().get());
    gtk_box_append(GTK_BOX(box), button);
}

void ShareDialog::copyText()
{
    if (const auto sheet = sheet_.lock()) {
        // The text is joined again from the sheet, and completion is reported once the clipboard
        // call returns.
        gtkcompat::setClipboardText(joinedText(*sheet));
    }
    finish(copyActivity, true);
}

void ShareDialog::saveImage()
{
    const auto sheet = sheet_.lock();
    const uikit::UIImage* image = sheet ? firstImage(*sheet) : nullptr;
    // saveImage returns a value only on failure. A missing sheet, image or store, or a failed
    // save, ends the sheet with the save activity but not completed.
    if (image == nullptr || !pictures_ || pictures_->saveImage(*image)) {
        finish(saveImageActivity, false);
        return;
    }
    finish(saveImageActivity, true);
}

void ShareDialog::cancel()
{
    finish(std::nullopt, false);
}

void ShareDialog::finish(std::optional<std::string> activity, bool completed)
{
    // Guards against a second ending, such as a close request arriving after a button has already
    // hidden the window.
    if (finished_) {
        return;
    }
    finished_ = true;
    gtk_widget_set_visible(GTK_WIDGET(window_), FALSE);
    if (const auto sheet = sheet_.lock()) {
        sheet->finish(std::move(activity), completed);
    }
}

}  // namespace pravix::desktop
