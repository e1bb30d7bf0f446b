/*
 * Writes a frame database in XML with a few computed shapes. Each shape is sampled as a radius
 * table, built into an OMA record together with its bridge width, scrambled to hex and stored with
 * its box sizes.
 */
#include "DemoFrameDatabase.h"

#include "OmaBuilders.h"
#include "ShapeStorage.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

struct DemoShape
{
    // The name is written to the XML unchanged.
    QString name;
    double halfWidth, halfHeight, exponent; // a superellipse: 2 is an oval, larger is squarer
    // Text, so that the file keeps the two decimals; it is converted to a number only for the
    // record.
    QString bridge;
};

// 360 points of one side at whole degrees.
ShapeTable shapeOf(const DemoShape &shape)
{
    ShapeTable table = MakeShapeTable(360);
    for (int degree = 0; degree < 360; ++degree) {
        const double t = degree * std::numbers::pi / 180.0;
        // The radius solves the superellipse equation in polar form. Form 1 gives 25 at 0 degrees
        // and 16 at 90. Without fabs, pow would return NaN for a negative base with exponent 2.5.
        const double c = std::pow(std::fabs(std::cos(t)) / shape.halfWidth, shape.exponent);
        const double s = std::pow(std::fabs(std::sin(t)) / shape.halfHeight, shape.exponent);
        table[std::size_t(degree)] = {std::pow(c + s, -1.0 / shape.exponent), double(degree)};
    }
    return table;
}

} // namespace

QString WriteDemoFrameDatabase(const QString &brandFolder)
{
    const QList<DemoShape> shapes = {
        {u"Form 1"_s, 25.0, 16.0, 2.0, u"18.00"_s},
        {u"Form 2"_s, 26.0, 15.0, 4.0, u"17.00"_s},
        {u"Form 3"_s, 22.0, 20.0, 2.5, u"20.00"_s},
    };
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(u"FrameDB"_s);
    for (const DemoShape &shape : shapes) {
        const ShapeTable side = shapeOf(shape); // symmetric: both sides alike
        const OmaBuildResult built = BuildOmaRecordDbl(side, side, shape.bridge.toDouble());
        writer.writeStartElement(u"item"_s);
        writer.writeTextElement(u"framename"_s, shape.name);
        writer.writeTextElement(u"binaries"_s, QString::fromLatin1(ScrambleToHex(built.record)));
        // Taken from the built record, so the sizes agree with its contents.
        writer.writeTextElement(u"Boxing_A"_s, QString::number(built.boxWidth, 'f', 2));
        writer.writeTextElement(u"Boxing_B"_s, QString::number(built.boxHeight, 'f', 2));
        writer.writeTextElement(u"Steg"_s, shape.bridge);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();

    QDir().mkpath(brandFolder);
    const QString path = QDir(brandFolder).filePath(u"FrameDB_SUP.xml"_s);
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}
