/*
 * Finishes the drops GDK would otherwise leave open, once the page's own drop target has had its
 * turn. Each drop start seen in the capture phase becomes a Pending in pending_. A Pending holds
 * references on the drop and on any drag, has an idle source that calls settle, and, for this
 * program's own drags, has handlers that record when the drag ended. settle finishes the drop when
 * that is still needed, then calls forget. forget drops the idle, handlers and references and
 * erases the entry, and the destructor forgets whatever is still pending.
 */
#include "Desktop/DropEnding.h"

namespace pravix::desktop {

// A drop whose target is having its turn.
struct DropEnding::Pending {
    // Lets the static idle callback reach settle on the right instance.
    DropEnding* owner = nullptr;
    GdkDrop* drop = nullptr;  // held
    GdkDrag* drag = nullptr;  // held; null for another program's drag
    GdkDragAction offered = static_cast<GdkDragAction>(0);
    // Set by the drag's dnd-finished or cancel signal; when set, settle leaves the drop alone.
    bool ended = false;  // our drag heard how it ended
    gulong finishedHandler = 0;
    gulong cancelHandler = 0;
    guint idle = 0;
};

namespace {

bool isOneAction(GdkDragAction action)
{
    const auto bits = static_cast<unsigned>(action);
    // True when at most one bit is set, so zero passes too; copy plus move sets two bits, b & (b -
    // 1) keeps one, and the test fails.
    return (bits & (bits - 1)) == 0;
}

}  // namespace

DropEnding::DropEnding(GtkWidget* window) : window_(window)
{
    controller_ = gtk_event_controller_legacy_new();
    // The capture phase sees the drop start before the page's target does; the target still gets
    // it because onEvent returns FALSE.
    gtk_event_controller_set_propagation_phase(controller_, GTK_PHASE_CAPTURE);
    g_signal_connect(controller_, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(window_, controller_);
}

DropEnding::~DropEnding()
{
    // forget erases the entry it is given, so taking the front each time empties the list.
    while (!pending_.empty()) {
        forget(pending_.front().get());
    }
    gtk_widget_remove_controller(window_, controller_);
}

gboolean DropEnding::onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data)
{
    if (gdk_event_get_event_type(event) == GDK_DROP_START) {
        static_cast<DropEnding*>(data)->watch(gdk_dnd_event_get_drop(event));
    }
    return FALSE;  // the drop goes on to its target
}

void DropEnding::watch(GdkDrop* drop)
{
    if (drop == nullptr) {
        return;
    }
    GdkDrag* drag = gdk_drop_get_drag(drop);
    const GdkDragAction offered = gdk_drop_get_actions(drop);
    // Another program's drag offering a single action is one GDK accepts from the target, so it
    // needs no watching.
    if (drag == nullptr && isOneAction(offered)) {
        return;  // the target's own finish is taken
    }
    auto pending = std::make_unique<Pending>();
    pending->owner = this;
    pending->drop = GDK_DROP(g_object_ref(drop));
    pending->offered = offered;
    if (drag != nullptr) {
        pending->drag = GDK_DRAG(g_object_ref(drag));
        // The handlers get the raw Pending; it stays in pending_ until forget, which disconnects
        // them before the entry is erased.
        pending->finishedHandler = g_signal_connect(drag, "dnd-finished", G_CALLBACK(+[](GdkDrag*, gpointer data) {
            static_cast<Pending*>(data)->ended = true;
        }), pending.get());
        pending->cancelHandler = g_signal_connect(drag, "cancel", G_CALLBACK(+[](GdkDrag*, GdkDragCancelReason, gpointer data) {
            static_cast<Pending*>(data)->ended = true;
        }), pending.get());
    }
    // Once the target's own handling of the drop, which runs in this event's dispatch, is over.
    pending->idle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        // Zeroed first because returning G_SOURCE_REMOVE ends the source itself, so forget must
        // not remove it a second time.
        pending->idle = 0;
        pending->owner->settle(pending);
        return G_SOURCE_REMOVE;
    }, pending.get(), nullptr);
    pending_.push_back(std::move(pending));
}

void DropEnding::settle(Pending* pending)
{
    if (pending->drag != nullptr) {
        if (!pending->ended) {
            const GdkDragAction chosen = gdk_drag_get_selected_action(pending->drag);
            // The target may have chosen several actions or none; either way the drop is finished
            // with zero, meaning not dropped.
            gdk_drop_finish(pending->drop, isOneAction(chosen) ? chosen : static_cast<GdkDragAction>(0));
        }
    } else {
        // Copy when offered, otherwise not dropped; never move.
        gdk_drop_finish(pending->drop, (pending->offered & GDK_ACTION_COPY) != 0 ? GDK_ACTION_COPY
                                                                                  : static_cast<GdkDragAction>(0));
    }
    forget(pending);
}

void DropEnding::forget(Pending* pending)
{
    if (pending->idle != 0) {
        g_source_remove(pending->idle);
    }
    if (pending->drag != nullptr) {
        g_signal_handler_disconnect(pending->drag, pending->finishedHandler);
        g_signal_handler_disconnect(pending->drag, pending->cancelHandler);
        g_object_unref(pending->drag);
    }
    g_object_unref(pending->drop);
    // This destroys the Pending, so callers must not touch the pointer after forget returns.
    pending_.remove_if([pending](const std::unique_ptr<Pending>& held) { return held.get() == pending; });
}

}  // namespace pravix::desktop
