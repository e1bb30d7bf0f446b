#pragma once

#include <QCursor>
#include <QGuiApplication>

// The busy cursor for the lifetime of the object, while the GUI thread does
// blocking work (statements, service calls).
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
