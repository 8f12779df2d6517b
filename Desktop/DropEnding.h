#pragma once

#include <gtk/gtk.h>

#include <list>
#include <memory>

namespace pravix::desktop {

// Ends every drag that starts and ends in this program. A page's drop target (WebKitGTK 6) finishes
// a drop with all the actions the drag offers, which GDK refuses unless there is only one (it says
// so on stderr: "gdk_drop_finish: assertion ... failed"); on X11 a drag of our own offers copy,
// move and link, so it never hears that it was dropped and its picture stays on screen. Watching
// the window's drops from the capture phase, this finishes each drop of one of our own drags that
// is still open once its target has handled it, with the action the target chose. Drags from other
// programs are left to their target.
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
