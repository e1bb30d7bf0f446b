#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// A child of the window by its object name (a test failure when missing).
template <typename T> T *child(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The keys of an INI file as "SECTION/key" (both upper case) with their values.
QMap<QString, QString> iniEntries(const QString &path);
// What changed from before to after: "SECTION/KEY=value" for each new or
// changed key, "SECTION/KEY" for each removed one.
QStringList iniChanges(const QMap<QString, QString> &before, const QMap<QString, QString> &after);
