#pragma once

#include <QString>

#include <functional>

class QWidget;

// Waits until the window is exposed on its screen and what it last painted
// has reached the window system, so that a grab of the screen shows it.
// False when the window was not exposed within the wait ceiling.
bool waitShownOnScreen(QWidget *window);

// Saves what the window shows as a test artefact: under X what the server
// shows, elsewhere the widget's own rendering. False when nothing was saved.
bool saveScreenshot(QWidget *window, const QString &file);

// Runs `step` once `dialog` is the application's active modal window, that
// is once the exec() that a test is about to start (directly or through a
// button) runs its event loop. Work done before the exec() may let events
// through, so a plain zero timer could act on the dialog before it is open.
// Past the wait ceiling the step is not run, the test fails, and a dialog
// left open is closed so that its exec() returns.
void whenModal(QWidget *dialog, std::function<void()> step);
