/*
 * Turns a workstation's INI texts into the numbers of the tracer-driver control.
 * ReadWorkstationTracerSettings gets the model from GetTracerDriverModel, so the tracer table must
 * be filled first; it then splits on the port text into network or serial values. Parity and flow
 * control are stored as captions and are matched through the function passed in, for which
 * TranslationsInEveryLanguage can supply the texts. TracerDisplayName searches the same tracer
 * table for a model's caption.
 */
#include "WorkstationTracer.h"

#include "DbConnection.h"
#include "FieldReaders.h"
#include "TIniFile.h"
#include "TracerModels.h"

using namespace Qt::StringLiterals;

namespace {

// The value of the first key (in order) one of whose captions equals the
// text; the fallback when none does.
int matchCaption(const QString &text, const QList<std::pair<QString, int>> &keys, int fallback,
                 const std::function<QStringList(const QString &)> &captionsOf)
{
    for (const auto &[key, value] : keys) {
        // With an empty function nothing matches, and the fallback is returned. Otherwise the
        // order of keys matters if two share a caption in some language.
        if (captionsOf && captionsOf(key).contains(text))
            return value;
    }
    return fallback;
}

} // namespace

WorkstationTracerSettings ReadWorkstationTracerSettings(const TIniFile &ini, const QString &section,
                                                        const std::function<QStringList(const QString &)> &captionsOf)
{
    WorkstationTracerSettings s;
    s.tracerModell = ini.ReadInteger(section, u"TracerModell"_s, 0);
    s.tracerTyp = GetTracerDriverModel(s.tracerModell);

    const QString port = ini.ReadString(section, u"TracerPort"_s, {});
    // Other texts that begin this way, such as "TCPIP 2", also count as network but leave the port
    // unset.
    if (port.left(5) == u"TCPIP") {
        s.network = true;
        if (port == u"TCPIP")
            s.port = 99;
        else if (port == u"TCPIP Passive")
            s.port = 98;
        s.ipPort = ini.ReadInteger(section, u"TracerIPPort"_s, 50000);
        s.ipAddress = ini.ReadString(section, u"TracerIPAddress"_s, u"192.0.0.1"_s);
        // Returning here keeps the serial fields at their defaults, whatever serial keys the
        // section still holds.
        return s;
    }

    for (int n = 1; n <= 9; ++n) {
        // The whole text must match: "COM3" gives 3, while "COM10" matches no number and leaves
        // the port unset.
        if (port == u"COM"_s + QString::number(n))
            s.port = n;
    }
    if (port == u"USB GT3000")
        s.port = 93;
    else if (port == u"USB GT5000")
        s.port = 95;

    const QString rate = ini.ReadString(section, u"TracerDataRate"_s, {});
    // A rate outside this list, such as "4800", leaves 9600.
    for (int value : {9600, 19200, 38400, 57600, 115200}) {
        if (rate == QString::number(value))
            s.rate = value;
    }
    const QString charLength = ini.ReadString(section, u"TracerCharlength"_s, {});
    if (charLength == u"7")
        s.charLength = 7;
    const QString stopBits = ini.ReadString(section, u"TracerStopBits"_s, {});
    // Compared with a decimal comma: "1,5" gives 1, while "1.5" matches nothing and leaves 0, one
    // stop bit.
    if (stopBits == u"1,5")
        s.stopLength = 1;
    else if (stopBits == u"2")
        s.stopLength = 2;
    s.parity = matchCaption(ini.ReadString(section, u"TracerParity"_s, {}),
                            {{u"TRACER_CB0101"_s, 0}, {u"TRACER_CB0102"_s, 1}, {u"TRACER_CB0103"_s, 2}}, 0,
                            captionsOf);
    // The values are the control's codes, not positions in the list: the fourth caption gives 4,
    // and no caption gives 3.
    s.flowCtrl = matchCaption(ini.ReadString(section, u"TracerFlowControl"_s, {}),
                              {{u"TRACER_CB0201"_s, 0},
                               {u"TRACER_CB0202"_s, 1},
                               {u"TRACER_CB0203"_s, 2},
                               {u"TRACER_CB0204"_s, 4}},
                              0, captionsOf);
    return s;
}

QStringList TranslationsInEveryLanguage(DbConnection &translations, const QString &itemId)
{
    const bool sqlite = translations.engine() == DbEngine::SQLite;
    // There is no language condition, so each language's row for the item is returned.
    QSqlQuery query = translations.exec(sqlite ? u"select translationUTF8, translation from translations where itemid = ?"_s
                                               : u"select translation from translations where itemid = ?"_s,
                                        {itemId});
    QStringList texts;
    while (query.next()) {
        QString text = sqlite ? FieldAsText(query, u"translationUTF8"_s) : QString();
        // An empty UTF-8 column falls back to the plain one, as in readTranslation; with MySQL
        // this is the only column read.
        if (text.isEmpty())
            text = FieldAsText(query, u"translation"_s);
        // Empty texts are left out, so a missing INI value, read as an empty text, cannot match a
        // caption.
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    return texts;
}

std::optional<QString> TracerDisplayName(int tracerModell)
{
    std::optional<QString> name; // the last entry with the number wins
    for (const TracerRecord &record : Init::TracerTable) {
        // Free slots carry -1 and an empty name; without the second test, asking for -1 would give
        // that empty name instead of nothing.
        if (record.TracerNr == tracerModell && record.TracerNr != -1)
            name = record.TracerNameQintra;
    }
    return name;
}
