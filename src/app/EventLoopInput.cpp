#include "EventLoopInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <glib.h>

#include <array>
#include <vector>

namespace {

bool glibLoop(QAbstractEventDispatcher *dispatcher)
{
    static QAbstractEventDispatcher *known = nullptr;
    static bool glib = false;
    if (dispatcher != known) {
        known = dispatcher;
        glib = dispatcher && dispatcher->inherits("QEventDispatcherGlib");
    }
    return glib;
}

} // namespace

bool EventLoopInputWaiting()
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    if (!glibLoop(QAbstractEventDispatcher::instance()))
        return false;
    // The main thread's loop runs on GLib's default context. Its wake-up
    // descriptor stays readable from a wake-up until the loop's next pass
    // takes note of it, so a poll sees what came while this pass works.
    GMainContext *context = g_main_context_default();
    std::array<GPollFD, 16> fixed{};
    GPollFD *fds = fixed.data();
    gint count = g_main_context_query(context, G_MAXINT, nullptr, fds, gint(fixed.size()));
    std::vector<GPollFD> more;
    if (count > gint(fixed.size())) {
        more.resize(size_t(count));
        fds = more.data();
        count = g_main_context_query(context, G_MAXINT, nullptr, fds, count);
    }
    for (gint i = 0; i < count; ++i)
        fds[i].revents = 0;
    if (g_poll(fds, guint(count), 0) <= 0)
        return false;
    for (gint i = 0; i < count; ++i) {
        if (fds[i].revents & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR))
            return true;
    }
    return false;
}
