#include "XmlLimits.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

bool depthWithin(QXmlStreamReader &reader, int maxDepth, QString *error)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                if (error)
                    *error = u"line %1: elements nest deeper than %2 levels"_s.arg(reader.lineNumber()).arg(maxDepth);
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return true;
        default:
            break;
        }
    }
    return true;
}

} // namespace

bool XmlDepthWithin(const QByteArray &xml, int maxDepth, QString *error)
{
    QXmlStreamReader reader(xml);
    return depthWithin(reader, maxDepth, error);
}

bool XmlDepthWithin(const QString &xml, int maxDepth, QString *error)
{
    QXmlStreamReader reader(xml);
    return depthWithin(reader, maxDepth, error);
}
