/*
 * Adapts the shared session so that messages can come from a file, a marker file can switch off
 * the CRC line, and replies repeat the largest formats held in DataSet.
 */
#include "GENOMA.h"

#include "MarkerFiles.h"
#include "PlainOmaShape.h"

#include <QFile>

GENOMA::GENOMA()
    : OmaSession({.readTotalTenths = 300, .refusesTestMode = false})
{
}

GENOMA::~GENOMA()
{
    ClosePort();
}

void GENOMA::startExchange()
{
    // Looked up at the start of each exchange, so adding or removing the file takes effect with
    // the next trace.
    CrcLineWanted = !MarkerFiles::opensForUpdate(Settings.dataFolder(), QStringLiteral("NoCRC.txt"));
}

QByteArray GENOMA::nextMessage()
{
    if (!TestMode)
        return Receive();
    const QString path = MarkerFiles::find(Settings.dataFolder(), QStringLiteral("test.oma"));
    QFile file(path);
    // An unreadable file gives an empty message, which the session feeds to DataSet like any
    // other.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = MarkerFiles::withoutUtf8Bom(file.read(40000));
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    Message(42, "Read Test.oma ...");
    return text;
}

OmaSession::Lines GENOMA::formats() const
{
    Lines lines{{"TRCFMT",
        QByteArray::number(DataSet.largestTrcfmtFormat) + ';' + QByteArray::number(DataSet.largestTrcfmtCount)
            + ";E;B"}};
    if (DataSet.largestZfmtCount > 0)
        lines.append({"ZFMT", QByteArray::number(DataSet.largestZfmtFormat) + ';'
                + QByteArray::number(DataSet.largestZfmtCount) + ";E;B"});
    return lines;
}

int GENOMA::GetShape(TraceShape *shape)
{
    // Leaves shape untouched, whereas PlainOmaShape clears it before its own check.
    if (!ShapeValid)
        return -92;
    return PlainOmaShape(DataSet, TracerTyp, shape, -93, true);
}
