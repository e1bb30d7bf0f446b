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
bool parseTree(const Text &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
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

// A bound of the elements' nesting, read without a parser: the start and
// end tags outside comments, CDATA sections, processing instructions and
// quoted attribute values. Up to the first fault of form it counts what the
// parser counts, and beyond it no less, so true means that the parser finds
// no nesting beyond maxDepth. False when the bound exceeds maxDepth or the
// text holds markup that this reading does not follow (a declaration other
// than a comment or a CDATA section, a construct without its end): the
// parser then decides.
bool depthBoundWithin(QStringView xml, int maxDepth)
{
    const qsizetype n = xml.size();
    int depth = 0;
    qsizetype i = 0;
    const auto skipPast = [&](QStringView end, qsizetype from) {
        const qsizetype at = xml.indexOf(end, from);
        i = at < 0 ? -1 : at + end.size();
        return at >= 0;
    };
    for (;;) {
        i = xml.indexOf(u'<', i);
        if (i < 0)
            return true;
        if (i + 1 >= n)
            return false;
        const QChar next = xml[i + 1];
        if (next == u'/') {
            if (!skipPast(u">", i + 2))
                return false;
            --depth;
        } else if (next == u'?') {
            if (!skipPast(u"?>", i + 2))
                return false;
        } else if (next == u'!') {
            const QStringView rest = xml.sliced(i);
            if (rest.startsWith(u"<!--")) {
                if (!skipPast(u"-->", i + 4))
                    return false;
            } else if (rest.startsWith(u"<![CDATA[")) {
                if (!skipPast(u"]]>", i + 9))
                    return false;
            } else {
                return false;
            }
        } else {
            // a start tag, up to its '>' outside quoted values
            QChar quote;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const QChar c = xml[j];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>') {
                    break;
                }
            }
            if (j >= n || ++depth > maxDepth)
                return false;
            if (xml[j - 1] == u'/')
                --depth;
            i = j + 1;
        }
    }
}

bool depthBoundWithin(const QByteArray &, int)
{
    // what the bytes are as characters depends on the encoding the text
    // declares: the parser counts
    return false;
}

// The nesting counted by the parser, then the tree.
template<typename Text>
bool parseCounted(const Text &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
    if (!XmlDepthWithin(xml, MaxXmlDepth, error))
        return false;
    return parseTree(xml, document, namespaces, error);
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
    // The text is read by the parser once when a plain look at its tags
    // shows that it cannot nest too deep (every text within the limit that
    // is written the usual way); else the parser counts the nesting before
    // the tree is built, which a text nested many thousand levels deep would
    // make slow and big.
    if (depthBoundWithin(xml, MaxXmlDepth))
        return parseTree(xml, document, namespaces, error);
    return parseCounted(xml, document, namespaces, error);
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
