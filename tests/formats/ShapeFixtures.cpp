/*
 * Decodes one side's radii from a plain record by adding each difference to the radius before it.
 */
#include "ShapeFixtures.h"

#include "RadiusBytes.h"

std::vector<int> DecodedSideRadii(const QByteArray &plainRecord, char side)
{
    const QList<QByteArray> lines = RecordLines(plainRecord);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TRCFMT=") || lines[i].split(';').value(3) != QByteArray(1, side))
            continue;
        // Skips the two characters of "R="; the line after TRCFMT is taken without checking them.
        const QByteArray data = lines[i + 1].mid(2);
        RadiusReader reader(data);
        std::vector<int> radii { reader.readAbsolute() };
        while (!reader.atEnd())
            radii.push_back(radii.back() + reader.readDifference());
        return radii;
    }
    return {};
}
