/*
 * Writes lens outlines as DigiShape XML. One entry point unpacks a stored record and resamples the
 * wanted side, mirrored on request; the other takes finished points. Both feed a local writer that
 * opens the outer elements when built and closes them in finish, which may run only once.
 */
#include "DigiShape.h"

#include "Helpers.h"
#include "OmaRecord.h"
#include "OmaSides.h"
#include "PolarShapes.h"
#include "ShapeStorage.h"

#include <QXmlStreamWriter>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class DigiShapeWriter
{
public:
    DigiShapeWriter()
        : m_xml(&m_text)
    {
        m_xml.writeStartElement(u"DigiShape"_s);
        m_xml.writeStartElement(u"items"_s);
    }

    void add(const TShapeRecord &p)
    {
        // A NaN or infinite value drops the whole point.
        if (!std::isfinite(p.Radius) || !std::isfinite(p.Angle))
            return;
        m_xml.writeStartElement(u"item"_s);
        m_xml.writeTextElement(u"radius"_s, FloatToStrFixed(p.Radius, 6, 2));
        m_xml.writeTextElement(u"angle"_s, FloatToStrFixed(p.Angle, 6, 2));
        m_xml.writeEndElement();
    }

    QString finish()
    {
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        return m_text + u"\r\n"_s;
    }

private:
    QString m_text;
    // Writes into m_text and so has to be declared after it.
    QXmlStreamWriter m_xml;
};

} // namespace

QString TracerSideToDigiShape(const QByteArray &storage, char side, int n, bool mirror)
{
    ShapeTable table = ResampleTracerSide(Oma::SplitLinesUntrimmed(UnscrambleHex(storage), 257), side, n);
    if (mirror) {
        for (TShapeRecord &p : table) {
            // An angle of 30 becomes 150; 200 becomes -20 and then 340.
            p.Angle = 180.0 - p.Angle;
            if (p.Angle < 0)
                p.Angle += 360.0;
        }
        // Mirroring reverses the order of the angles, so the first n points are sorted again.
        SortShapeByAngle(std::span<TShapeRecord>(table).first(
            std::clamp<std::size_t>(std::size_t(std::max(n, 0)), 0, table.size())));
    }
    DigiShapeWriter writer;
    for (const TShapeRecord &p : table)
        if (p.Radius > 0)
            writer.add(p);
    return writer.finish();
}

QString ShapeRecordsToDigiShape(std::span<const TShapeRecord> table, std::size_t count)
{
    if (count > table.size())
        throw std::out_of_range("ShapeRecordsToDigiShape: count beyond the table");
    DigiShapeWriter writer;
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].Radius != -1.0)
            writer.add(table[i]);
    return writer.finish();
}
