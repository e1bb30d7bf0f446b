#include "SafeXml.h"

#include "XmlLimits.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

bool ParseXmlSafely(const QByteArray &data, QDomDocument &document, QString *error)
{
    // A DTD can only stand before the document element.
    QXmlStreamReader prolog(data);
    while (!prolog.atEnd()) {
        const QXmlStreamReader::TokenType token = prolog.readNext();
        if (token == QXmlStreamReader::DTD) {
            if (error)
                *error = u"line %1: a document type declaration is not accepted"_s.arg(prolog.lineNumber());
            return false;
        }
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid)
            break;
    }
    if (!XmlDepthWithin(data, MaxXmlDepth, error))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, true, &message, &line, &column)) {
        if (error)
            *error = u"line %1, column %2: %3"_s.arg(line).arg(column).arg(message);
        return false;
    }
    return true;
}
