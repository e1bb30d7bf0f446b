#pragma once

#include <functional>

class QWidget;

// Runs the function once, on the event loop, after the widget was first
// painted: work that may wait until the operator sees the window, done while
// the program waits anyway. Nothing runs when the widget goes first.
void RunWhenPainted(QWidget *widget, std::function<void()> run);
