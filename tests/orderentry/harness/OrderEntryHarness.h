#pragma once

#include "BuiltTranslations.h"
#include "FakeMessageBox.h"
#include "FramePageRouting.h"
#include "OrderEntry.h"
#include "OrderEntryCatalogue.h"
#include "TIniFile.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class CalcControlsStandIn;
class TracerControlStandIn;

// An order entry on the shared catalogue, with the built translations (in
// German unless told), a ZK4.INI of its own, the program's lists emptied,
// message boxes answered by a fake, the frame pages as the program serves
// them and the recording stand-ins of the controls and dialogs.
// The program-wide settings it changes are put back when it ends.
class OrderEntryHarness
{
public:
    explicit OrderEntryHarness(DbEngine engine = DbEngine::SQLite,
                               OrderEntryCatalogue::Kind kind = OrderEntryCatalogue::Kind::ZK4,
                               const QString &languageId = QStringLiteral("DE"));
    ~OrderEntryHarness();

    QTemporaryDir dir;
    OrderEntryCatalogue catalogue;
    BuiltTranslations translations;
    FakeMessageBox box;
    std::unique_ptr<TIniFile> ini;
    int closeRequests = 0;
    int reCalcs = 0;
    bool archive = false;
    std::unique_ptr<OrderEntry> entry;

    ControlStore &c() { return entry->controls(); }
    OrderEntryState &state() { return entry->state(); }
    FramePageRouting &frame() { return *entry->frameRouting(); }
    TracerControlStandIn &tracer() { return *entry->tracerStandIn(); }

    // The context the harness's entry was made with: its connections, INI
    // and hooks (a form test makes its window with it).
    OrderEntryContext makeContext();

    void setIni(const QString &section, const QString &key, const QString &value) { ini->WriteString(section, key, value); }
    // The text of a key in the harness's language.
    QString tr(const QString &key) const { return entry->tr(key); }

    // As the tool bar opens a new order, then the showing.
    void openNew(bool completeSpectacles = false, bool stock = false);
    // As the main window opens a stored order in a mode (the loading itself
    // comes later): the mode, then the showing.
    void openStored(quint8 mode);
    // A stored row of AUFTRAEGE added to the orders database, loaded as the
    // main window's edit loads it, then the showing.
    void loadStored(const QVariantMap &row);
};

// Every file below the program folder but its INI file and the log, by
// their names relative to it, sorted.
QStringList ProgramFilesButIniAndLog();
