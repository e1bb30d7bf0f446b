#include "XmlLimits.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <string_view>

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
                    *error = XmlNestedTooDeep(reader.lineNumber(), maxDepth);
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
            *error = XmlNotWellFormed(line, column, message);
        return false;
    }
    return true;
}

// A bound of the elements' nesting, read without a parser: the start and
// end tags outside comments, CDATA sections, processing instructions and
// quoted attribute values. Up to the text's first fault of form it counts
// what the parser counts, and the parser counts nothing beyond it, so true
// means that the parser finds no nesting beyond maxDepth. False when the
// bound exceeds maxDepth or the text holds markup that this reading does
// not follow (a declaration other than a comment or a CDATA section, a
// construct without its end): the parser then decides.
bool depthBoundWithin(QStringView xml, int maxDepth)
{
    const char16_t *const begin = xml.utf16();
    const char16_t *const end = begin + xml.size();
    // most runs between tags are short: a plain loop beats a call for each
    const auto find = [end](const char16_t *from, char16_t c) { return std::find(from, end, c); };
    const auto startsWith = [end](const char16_t *at, std::u16string_view text) {
        return std::size_t(end - at) >= text.size() && std::u16string_view(at, text.size()) == text;
    };
    // past the first text at or after from, nullptr when there is none
    const auto past = [end](const char16_t *from, std::u16string_view text) -> const char16_t * {
        const char16_t *at = std::search(from, end, text.begin(), text.end());
        return at == end ? nullptr : at + text.size();
    };
    int depth = 0;
    const char16_t *p = begin;
    for (;;) {
        p = find(p, u'<');
        if (p == end)
            return true;
        if (p + 1 == end)
            return false;
        if (p[1] == u'/') {
            p = find(p + 2, u'>');
            if (p == end)
                return false;
            ++p;
            --depth;
        } else if (p[1] == u'?') {
            p = past(p + 2, u"?>");
        } else if (startsWith(p, u"<!--")) {
            p = past(p + 4, u"-->");
        } else if (startsWith(p, u"<![CDATA[")) {
            p = past(p + 9, u"]]>");
        } else if (p[1] == u'!') {
            return false;
        } else {
            // a start tag, up to its '>' outside quoted values
            const char16_t *q = p + 1;
            while (q != end && *q != u'>') {
                if (*q == u'"' || *q == u'\'') {
                    q = find(q + 1, *q);
                    if (q == end)
                        return false;
                }
                ++q;
            }
            if (q == end || ++depth > maxDepth)
                return false;
            if (q[-1] == u'/')
                --depth;
            p = q + 1;
        }
        if (!p)
            return false;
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
    // counted as the tree's parser reads: with namespaces ignored, a prefix
    // that no declaration binds must not end the count early
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(namespaces == XmlNamespaces::Processed);
    if (!depthWithin(reader, MaxXmlDepth, error))
        return false;
    return parseTree(xml, document, namespaces, error);
}

template<typename Text>
bool parseLimited(const Text &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error)
{
    qint64 dtdLine = 0;
    if (hasDocumentType(xml, &dtdLine)) {
        if (error)
            *error = XmlDocumentTypeRefused(dtdLine);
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

QString XmlDocumentTypeRefused(qint64 line)
{
    return u"line %1: a document type declaration is not accepted"_s.arg(line);
}

QString XmlNestedTooDeep(qint64 line, int maxDepth)
{
    return u"line %1: elements nest deeper than %2 levels"_s.arg(line).arg(maxDepth);
}

QString XmlNotWellFormed(qint64 line, qint64 column, const QString &message)
{
    return u"line %1, column %2: %3"_s.arg(line).arg(column).arg(message);
}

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
