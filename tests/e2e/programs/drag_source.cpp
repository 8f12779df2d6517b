// Another program on the same screen, for the window tests: one window ("Drag source") whose text
// can be dragged elsewhere with copy or move offered, as a file manager or an editor offers it. It
// prints "ready" once the window shows, then how each drag ended: "drag ended" (and "deleted" when
// the drop asked it to delete what it gave) or "drag cancelled".
#include <gtk/gtk.h>

#include <cstdio>

namespace {

constexpr const char* dragged = "words from another program";

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void activate(GtkApplication* application, gpointer)
{
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 240, 160);
    GtkWidget* label = gtk_label_new(dragged);
    gtk_window_set_child(GTK_WINDOW(window), label);

    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(source, "prepare", G_CALLBACK(+[](GtkDragSource*, double, double, gpointer) {
        return gdk_content_provider_new_typed(G_TYPE_STRING, dragged);
    }), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(+[](GtkDragSource*, GdkDrag*, gboolean deleteData, gpointer) {
        say(deleteData ? "drag ended, deleted" : "drag ended");
    }), nullptr);
    g_signal_connect(source, "drag-cancel", G_CALLBACK(+[](GtkDragSource*, GdkDrag*, GdkDragCancelReason, gpointer) {
        say("drag cancelled");
        return FALSE;
    }), nullptr);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));

    g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget*, gpointer) { say("ready"); }), nullptr);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv)
{
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
