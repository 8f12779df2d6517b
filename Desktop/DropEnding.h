#pragma once

#include <gtk/gtk.h>

#include <list>
#include <memory>

namespace pravix::desktop {

// Ends every drag dropped on a page of the window. A page's drop target (WebKitGTK 6) finishes a
// drop with all the actions the drag offers, which GDK refuses unless there is only one (it says so
// on stderr: "gdk_drop_finish: assertion ... failed"); on X11 a drag offering copy and move (ours
// always do) then never hears that it was dropped, and its picture stays on screen. Watching the
// window's drops from the capture phase, this finishes each such drop once its target has handled
// it: a drag of this program's own that is still open with the action the target chose; another
// program's drag, whose open state cannot be seen from here, when it offered several actions (so
// the target's finish was refused), with copy if it offered copy and else as not dropped, never
// with move, which would ask that program to delete what it cannot know was taken.
class DropEnding {
public:
    explicit DropEnding(GtkWidget* window);
    ~DropEnding();
    DropEnding(const DropEnding&) = delete;
    DropEnding& operator=(const DropEnding&) = delete;

private:
    struct Pending;

    static gboolean onEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer data);
    void watch(GdkDrop* drop);
    void settle(Pending* pending);
    void forget(Pending* pending);

    GtkWidget* window_ = nullptr;
    GtkEventController* controller_ = nullptr;  // owned by window_
    std::list<std::unique_ptr<Pending>> pending_;
};

}  // namespace pravix::desktop
