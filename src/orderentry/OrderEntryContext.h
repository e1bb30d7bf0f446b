#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CalcControls;
class DbConnection;
class FramePageOps;
class OrderEntryDialogs;
class TIniFile;
class TracerControl;

// What the order-entry form works with besides its own state: the main
// window's connections, the INI, the texts, the main window's hooks and
// the parts that later pages and controls bring. Message boxes and the
// clock go through the program's MessageBox and Clock seams.
//
// Frame operations left unset are served by the order entry's own concerns.
// Calculation controls, tracer control or dialogs left unset are served by
// recording stand-ins, for tests: the program's form brings the real
// controls and CreateForms the program's dialogs.
struct OrderEntryContext
{
    DbConnection *orders = nullptr;        // ASQLite3DB1
    DbConnection *lensCatalogue = nullptr; // ASQLite3DB3
    DbConnection *completeFrame = nullptr; // ASQLite3DB4
    TIniFile *ini = nullptr;

    // The translation of a key in the language in use; unset: the
    // program's lookup.
    std::function<QString(const QString &key)> translate;
    // Every text of a key in any language (tracer captions); unset: the
    // program's translation database.
    std::function<QStringList(const QString &key)> translationsOfKey;

    // The main window: refresh of its list after order rows changed, and
    // whether it shows the archive.
    std::function<void(bool theEnd)> ReCalc;
    std::function<bool()> ArchiveMode;
    // The form asks to be closed (its window does it).
    std::function<void()> closeForm;
    // The program's wait window of long steps: shown with its two lines and
    // painted before the step, hidden after it. Unset: nothing is shown.
    std::function<void(const QString &line1, const QString &line2)> showWait;
    std::function<void()> hideWait;
    // The mouse cursor shown now, and showing another. Unset: the
    // application's override cursor (none in a program without windows).
    std::function<Qt::CursorShape()> cursor;
    std::function<void(Qt::CursorShape shape)> setCursor;

    FramePageOps *frame = nullptr;
    CalcControls *calc = nullptr;
    TracerControl *tracer = nullptr;
    OrderEntryDialogs *dialogs = nullptr;

    QString tr(const QString &key) const;
    bool archiveMode() const { return ArchiveMode && ArchiveMode(); }
};
