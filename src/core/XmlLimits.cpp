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

// A DTD can only stand before the document element.
template<typename Text>
bool hasDocumentType(const Text &xml, qint64 *line)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            *line = reader.lineNumber();
            return true;
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

template<typename Text>
bool parseLimited(const Text &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
    qint64 dtdLine = 0;
    if (hasDocumentType(xml, &dtdLine)) {
        if (error)
            *error = u"line %1: a document type declaration is not accepted"_s.arg(dtdLine);
        return false;
    }
    if (!XmlDepthWithin(xml, MaxXmlDepth, error))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(xml, namespaces == XmlNamespaces::Processed, &message, &line, &column)) {
        if (error)
            *error = u"line %1, column %2: %3"_s.arg(line).arg(column).arg(message);
        return false;
    }
    return true;
}

} // namespace

bool ParseXmlLimited(const QByteArray &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
    return parseLimited(xml, document, namespaces, error);
}

bool ParseXmlLimited(const QString &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
    return parseLimited(xml, document, namespaces, error);
}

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
