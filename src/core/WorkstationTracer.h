#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DbConnection;
class TIniFile;

// The tracer settings of a workstation (its INI section, named by the
// computer) as the tracer-driver control takes them. Shared by every form
// that starts a tracing run.
//
// A network port ("TCPIP", "TCPIP Passive", the first five characters
// "TCPIP" deciding) writes only the network values; any other port text
// writes the serial values, each its fallback unless the INI text matches.
// A value that is not written leaves the control's value as it was.
struct WorkstationTracerSettings
{
    int tracerTyp = 0;            // the driver model of TracerModell
    int tracerModell = 0;         // TracerModell as stored
    std::optional<int> port;      // 1-9 COM1-9, 93/95 the USB tracers, 98/99 network
    bool network = false;
    int ipPort = 0;               // network only
    QString ipAddress;            // network only: dotted text
    int rate = 9600;              // serial only, and so on
    int charLength = 8;
    int parity = 0;               // 0 none, 1 odd, 2 even
    int stopLength = 0;           // 0 one, 1 one and a half, 2 two
    int flowCtrl = 0;             // 0 none, 1 DTR/DSR, 2 RTS/CTS, 4 XON/XOFF
};

// captionsOf(key) gives every text the key has, in any language: the
// parity and flow-control keys hold the caption of the language that was
// in use when they were written, and match in any language.
WorkstationTracerSettings ReadWorkstationTracerSettings(const TIniFile &ini, const QString &section,
                                                        const std::function<QStringList(const QString &)> &captionsOf);

// Every text of an item in the translation table, in the table's order of
// languages, without repeats. A database error throws DbError.
QStringList TranslationsInEveryLanguage(DbConnection &translations, const QString &itemId);

// The caption of a tracer model (TracerNameQintra of the last table entry
// with that number), or nothing when no entry has it.
std::optional<QString> TracerDisplayName(int tracerModell);
