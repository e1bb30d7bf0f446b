#pragma once

// Whether something waits for the GUI thread's event loop: the window
// system's input (its reader thread wakes the loop for each batch of
// events), an event posted from another thread, a watched socket that has
// data. One poll without waiting of the loop's descriptors, for long work
// on the event loop that gives way to the window at once. False under an
// event loop this cannot look into (Qt built without GLib, QT_NO_GLIB) and
// on other threads.
bool EventLoopInputWaiting();
