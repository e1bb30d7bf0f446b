#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// Sets the text of the control of that object name below the root: a
// label's or button's text, a group box's title, or the tab text of a tab
// page. Nothing when there is no such control.
void SetControlText(QWidget *root, const QString &objectName, const QString &text);

// Sets each control's text from the translation lookup: pairs of object
// name and translation key.
void SetTranslatedTexts(QWidget *root, const QList<QPair<QString, QString>> &controlKeys);
