#pragma once

#include <QColor>
#include <QString>

class QPlainTextEdit;
class QPainter;

// Appends "<time stamp> <text>" to a dialog's progress memo; nothing when
// there is no memo.
void AddTimestampedMemoLine(const QString &text, QPlainTextEdit *memo);

// Fills the painter's clipping area (the whole device when none) with the colour.
void FillCanvas(QPainter &painter, const QColor &colour);
