#include "Desktop/WindowScreenshot.h"

#include "Desktop/GtkCompat.h"

namespace pravix::desktop {

std::string WindowScreenshot::write(GtkWidget* widget, const std::filesystem::path& file)
{
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    if (width <= 0 || height <= 0 || native == nullptr || !gtk_widget_get_mapped(widget)) {
        return "the window is not shown yet";
    }
    GskRenderer* renderer = gtk_native_get_renderer(native);
    if (renderer == nullptr) {
        return "the window has no renderer";
    }
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) {
        return "the window drew nothing";
    }
    const graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    if (texture == nullptr) {
        return "the window could not be rendered";
    }
    std::error_code ignored;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    const bool saved = gtkcompat::saveTexturePNG(texture, file);
    g_object_unref(texture);
    return saved ? std::string() : "could not write " + file.string();
}

}  // namespace pravix::desktop
