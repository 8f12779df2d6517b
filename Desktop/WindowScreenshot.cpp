/*
 * Takes a picture of a shown GTK widget and saves it as a PNG, refusing pictures of one colour.
 * One helper renders the widget's current drawing with its window's renderer into a texture;
 * another downloads that texture and checks whether every pixel matches the first. write chains
 * the two, makes missing folders and saves, marking save failures with a fixed prefix that
 * isWriteFailure recognises. showsSomething reuses the same two steps without saving, and
 * targetProblem checks a path without touching any widget.
 */
#include "Desktop/WindowScreenshot.h"

#include "Desktop/GtkCompat.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pravix::desktop {

namespace {

// The widget as its window's renderer draws it now; null with `problem` set when it cannot be.
GdkTexture* render(GtkWidget* widget, std::string& problem)
{
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    // A widget that is unmapped, has no size or has no native window cannot be drawn; the reason
    // goes back in `problem`.
    if (width <= 0 || height <= 0 || native == nullptr || !gtk_widget_get_mapped(widget)) {
        problem = "the window is not shown yet";
        return nullptr;
    }
    GskRenderer* renderer = gtk_native_get_renderer(native);
    if (renderer == nullptr) {
        problem = "the window has no renderer";
        return nullptr;
    }
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    // Snapshotting the widget's paintable records what it draws now, at its logical size, as a
    // render node; only the paintable is released here.
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) {
        problem = "the window drew nothing";
        return nullptr;
    }
    const graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // The texture returned is the caller's to unref, on every path that gets one.
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    if (texture == nullptr) {
        problem = "the window could not be rendered";
    }
    return texture;
}

bool oneColour(GdkTexture* texture)
{
    const auto width = static_cast<std::size_t>(gdk_texture_get_width(texture));
    const auto height = static_cast<std::size_t>(gdk_texture_get_height(texture));
    std::vector<std::uint32_t> pixels(width * height);
    // A texture with no pixels counts as one colour, so write reports it blank and showsSomething
    // answers false.
    if (pixels.empty()) {
        return true;
    }
    // Each pixel downloads as four bytes, so a row is width * 4 bytes and one 32-bit word is one
    // pixel, alpha included.
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), width * 4);
    for (std::uint32_t pixel : pixels) {
        if (pixel != pixels.front()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string WindowScreenshot::write(GtkWidget* widget, const std::filesystem::path& file)
{
    std::string problem;
    GdkTexture* texture = render(widget, problem);
    if (texture == nullptr) {
        return problem;
    }
    if (oneColour(texture)) {
        g_object_unref(texture);
        return blank;
    }
    std::error_code made;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), made);
    }
    // A folder that could not be made is the failure; otherwise it is the PNG save's message,
    // which is empty on success.
    const std::string failure = made ? made.message() : gtkcompat::saveTexturePNG(texture, file);
    g_object_unref(texture);
    // The writeFailure prefix lets isWriteFailure tell a failed save from a render problem or a
    // blank picture.
    return failure.empty() ? std::string() : writeFailure + file.string() + ": " + failure;
}

bool WindowScreenshot::isWriteFailure(const std::string& problem)
{
    return problem.starts_with(writeFailure);
}

std::string WindowScreenshot::targetProblem(const std::filesystem::path& file)
{
    const std::string name = "the screenshot " + file.string();
    std::error_code error;
    if (file.empty() || std::filesystem::is_directory(file, error)) {
        return name + " is a folder, not a file";
    }
    // The folders that are missing are made when the picture is written: the nearest one there
    // must take them.
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // Climbs to the nearest existing ancestor: for out/a/b.png with only out present, folder ends
    // as out; the root is its own parent, so the climb stops there.
    while (!std::filesystem::exists(folder, error) && folder.has_parent_path() && folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return name + " cannot be written: " + folder.string() + " is not a folder";
    }
    const bool exists = std::filesystem::exists(file, error);
    const auto& target = exists ? file : folder;
    // An existing file needs write permission on itself; a new one needs write and search
    // permission on the folder that will hold it.
    if (::access(target.c_str(), exists ? W_OK : (W_OK | X_OK)) != 0) {
        return name + " cannot be written: " + std::strerror(errno);
    }
    return "";
}

bool WindowScreenshot::showsSomething(GtkWidget* widget)
{
    std::string problem;
    GdkTexture* texture = render(widget, problem);
    // A widget that cannot be rendered counts as showing nothing.
    if (texture == nullptr) {
        return false;
    }
    const bool something = !oneColour(texture);
    g_object_unref(texture);
    return something;
}

}  // namespace pravix::desktop
