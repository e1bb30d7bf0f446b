/*
 * Holds the table of tracer models and carries older tracer settings over into a workstation's INI
 * section. FillTracerTable copies a constant list into the program-wide table, and
 * GetTracerDriverModel searches that table, so it gives 0 for any number until the table is
 * filled. CopyTracerSettingsToWorkstation works apart from the table: it needs Init::IniFile and
 * Init::ComputerName set beforehand, and takes TracerModell alone as the sign that a section has
 * its own settings.
 */
#include "TracerModels.h"

#include "Init.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace Init {

QList<TracerRecord> TracerTable;

} // namespace Init

namespace {

// Copied in this order from slot 1 on. The first and last numbers of a row are equal except in the
// last row, where tracer 200 has model 100, so a stored tracer number has to go through
// GetTracerDriverModel before it is used as a model. The list may not grow beyond TracerSlots
// rows.
const TracerRecord kKnownTracers[] = {
    {10, u"Nidek (Nidek mode)"_s, u"Nidek LT900"_s, true, u"Qintra_217.ocx"_s, 10},
    {11, u"Nidek (OMA Mode)"_s, u"Nidek LT900"_s, true, u"Qintra_217.ocx"_s, 11},
    {20, u"Indo (Nidek mode)"_s, u"Indo NDK"_s, true, u"Qintra_217.ocx"_s, 20},
    {21, u"Indo (OMA mode)"_s, u"Indo OMA"_s, true, u"Qintra_217.ocx"_s, 21},
    {31, u"Essilor PHI (OMA mode)"_s, u"Essilor PHI OMA"_s, true, u"Qintra_217.ocx"_s, 31},
    {32, u"Essilor PHI (X92 mode)"_s, u"Essilor PHI PCCOM"_s, true, u"Qintra_217.ocx"_s, 32},
    {33, u"Essilor Kappa (OMA mode)"_s, u"Essilor Kappa OMA"_s, true, u"Qintra_217.ocx"_s, 33},
    {34, u"Essilor Kappa (X92 mode)"_s, u"Essilor Kappa PCCOM"_s, true, u"Qintra_217.ocx"_s, 34},
    {36, u"Essilor eTess"_s, u"Essilor eTess"_s, true, u"Qintra_217.ocx"_s, 36},
    {37, u"Essilor Tess"_s, u"Essilor Tess"_s, true, u"Qintra_217.ocx"_s, 37},
    {38, u"Essilor Mr. Blue (OMA mode)"_s, u"Unknown"_s, true, u"Qintra_360.ocx"_s, 38},
    {41, u"Hoya GT1000 (Hoya Mode)"_s, u"Hoya GT1000"_s, true, u"Qintra_217.ocx"_s, 41},
    {42, u"Hoya GT3000 (Hoya mode)"_s, u"Hoya GT3000"_s, true, u"Qintra_217.ocx"_s, 42},
    {43, u"Hoya GT3000 (OMA mode)"_s, u"Hoya GT3000 OMA"_s, true, u"Qintra_217.ocx"_s, 43},
    {44, u"Hoya UT1000 (OMA Mode)"_s, u"Hoya UT1000"_s, true, u"Qintra_217.ocx"_s, 44},
    {45, u"Hoya GT5000 (OMA Mode)"_s, u"Hoya GT5000"_s, true, u"Qintra_217.ocx"_s, 45},
    {46, u"Hoya GT5000 (HOYA3 Mode)"_s, u"Hoya GT5000"_s, true, u"Qintra_217.ocx"_s, 46},
    {50, u"WECO (Weco/RSA mode)"_s, u"Weco 3DFT+"_s, true, u"Qintra_217.ocx"_s, 50},
    {51, u"WECO Trace III (OMA)"_s, u"Weco 3DFT+"_s, true, u"Qintra_217.ocx"_s, 51},
    {52, u"WECO (RSC mode)"_s, u"Weco 3DFT+"_s, true, u"Qintra_217.ocx"_s, 52},
    {53, u"WECO (OMA mode)"_s, u"Weco 3DFT+"_s, true, u"Qintra_217.ocx"_s, 53},
    {60, u"TopCon FR50 (OMA mode)"_s, u"Topcon FR50"_s, true, u"Qintra_217.ocx"_s, 60},
    {71, u"Briot Scanform NET II (OMA mode)"_s, u"Briot ScanformNet II"_s, true, u"Qintra_217.ocx"_s, 71},
    {72, u"Briot Axcel blocker (OMA mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 72},
    {73, u"Briot Silver edger (OMA mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 73},
    {74, u"Briot Accura edger (OMA mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 74},
    {75, u"Briot Axcel (OMA/Server mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 75},
    {76, u"Briot Silver egder (OMA/Server mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 76},
    {77, u"Briot Accura edger (OMA/Server mode)"_s, u"Unknown"_s, true, u"Qintra_217.ocx"_s, 77},
    {80, u"National Optronics 4T (OMA mode)"_s, u"National Optronics 4T"_s, true, u"Qintra_217.ocx"_s, 80},
    {90, u"Takubomatic FD80"_s, u"Takubomatic FD80"_s, true, u"Qintra_217.ocx"_s, 90},
    {95, u"Huvitz Excelon (Huvitz)"_s, u"Unknown"_s, true, u"Qintra_250.ocx"_s, 95},
    {96, u"Huvitz Excelon (OMA Mode)"_s, u"Unknown"_s, true, u"Qintra_250.ocx"_s, 96},
    {100, u"Generic OMA Tracer"_s, u"Unknown"_s, true, u"Qintra_250.ocx"_s, 100},
    {999, u"ESSIBOX"_s, u"intern"_s, true, QString(), 999},
    {200, u"i-Tronics 1000"_s, u"Unknown"_s, true, QString(), 100},
};

// The program-wide tracer keys of older installations with their defaults,
// in the order they are copied.
const std::pair<QString, QString> kTracerKeys[] = {
    {u"TracerPort"_s, u"COM1"_s},      {u"TracerDataRate"_s, u"9600"_s}, {u"TracerCharLength"_s, u"8"_s},
    {u"TracerParity"_s, u"Keine"_s},   {u"TracerStopBits"_s, u"1"_s},   {u"TracerFlowControl"_s, u"Keine"_s},
};

// Stands for a missing TracerModell. 0 could not, since 0 is what gets stored when MAIN has no
// model either.
constexpr int kNoSettings = -99;

} // namespace

void FillTracerTable()
{
    // One entry more than TracerSlots, so that index and slot number agree. Assigning a new list
    // also drops whatever an earlier call filled in.
    Init::TracerTable = QList<TracerRecord>(Init::TracerSlots + 1);
    int slot = 1;
    for (const TracerRecord &tracer : kKnownTracers)
        Init::TracerTable[slot++] = tracer;
}

int GetTracerDriverModel(int tracerNr)
{
    int model = 0;
    for (const TracerRecord &tracer : std::as_const(Init::TracerTable)) {
        // There is no early exit, so a later slot overrides an earlier one with the same number.
        // Free slots also have model -1: without the first test, a search for -1 would return -1
        // instead of 0.
        if (tracer.TracerNr != -1 && tracer.TracerNr == tracerNr)
            model = tracer.QintraModel;
    }
    return model;
}

void CopyTracerSettingsToWorkstation()
{
    TIniFile &ini = *Init::IniFile;
    const QString workstation = Init::ComputerName;
    // A stored 0 counts as a setting and leaves the whole section alone.
    if (ini.ReadInteger(workstation, u"TracerModell"_s, kNoSettings) != kNoSettings)
        return;
    // Written even when MAIN has no model: the 0 stored then differs from -99, so the next start
    // copies nothing over the workstation's later changes.
    ini.WriteInteger(workstation, u"TracerModell"_s, ini.ReadInteger(u"MAIN"_s, u"TracerModell"_s, 0));
    // Values the section already has under these keys are overwritten. The defaults for parity and
    // flow control are caption texts, which ReadWorkstationTracerSettings compares with the
    // captions of its keys.
    for (const auto &[key, defaultValue] : kTracerKeys)
        ini.WriteString(workstation, key, ini.ReadString(u"MAIN"_s, key, defaultValue));
}
