/*
 * Reads an XML order document from disk, either as one whole tree or as a header plus items that
 * are parsed one at a time. The bytes pass a size limit and are decoded by byte-order mark,
 * declared encoding or a fallback. OrderDocumentItems::read then notes where the header and the
 * items stand in the text, and item() later parses the stretch asked for out of that kept text.
 * Where positions cannot serve, the whole tree is kept instead; whether m_whole is null tells the
 * later calls which of the two holds. Failures come back as false with a reason.
 */
#include "OrderDocumentFile.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "PlainXml.h"
#include "XmlLimits.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

enum class Mark { None, Utf8, Utf16LE, Utf16BE };

// The result tells the byte order, not that mark bytes are present: UTF-16 recognised by its first
// "<" gives the same values, so DecodeXmlText looks for the mark again before it cuts it off.
Mark byteOrderMark(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Mark::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Mark::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Mark::Utf16BE;
    // UTF-16 without a mark still begins with "<" as two bytes
    if (bytes.size() >= 4 && bytes[0] == '<' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0')
        return Mark::Utf16LE;
    if (bytes.size() >= 4 && bytes[0] == '\0' && bytes[1] == '<' && bytes[2] == '\0' && bytes[3] != '\0')
        return Mark::Utf16BE;
    return Mark::None;
}

// The encoding name of the XML declaration at the start of the text, empty
// when it names none.
QString declaredEncoding(const QString &start)
{
    // Excluding ">" keeps the search inside the declaration, so an encoding attribute of a later
    // element is not taken for it.
    static const QRegularExpression declaration(
        u"^\\s*<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"_s);
    // A name that ends beyond the first 400 characters counts as not declared.
    const QRegularExpressionMatch match = declaration.match(start.left(400));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// The decoder converts when its result is assigned to the string, so the error state can be asked
// only afterwards. The text is overwritten even when the bytes are refused.
bool decodeStrict(QStringDecoder &decoder, const QByteArray &bytes, QString *text)
{
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Returns false in every case, so a caller can report and leave in one statement; a null error
// drops the reason.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool isUtf8Name(const QString &name)
{
    return name == u"utf-8"_s || name == u"utf8"_s;
}

bool isUtf16Name(const QString &name)
{
    return name == u"utf-16"_s || name == u"utf-16le"_s || name == u"utf-16be"_s || name == u"ucs-2"_s;
}

} // namespace

// What the bytes themselves show comes before the declaration, and a declaration that contradicts
// them is refused. After a failure the text may hold a partly decoded result and must not be used.
bool DecodeXmlText(const QByteArray &bytes, QString *text, QString *error)
{
    const Mark mark = byteOrderMark(bytes);
    if (mark == Mark::Utf16LE || mark == Mark::Utf16BE) {
        QStringDecoder decoder(mark == Mark::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        const bool withMark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        // The mark is two bytes long, so the whole size is odd exactly when the rest is: 7 bytes
        // with a mark leave 5, two characters and a stray byte.
        if (!decodeStrict(decoder, withMark ? bytes.mid(2) : bytes, text) || bytes.size() % 2 != 0)
            return fail(error, u"bytes that are not valid UTF-16"_s);
        // A name for either byte order passes here, since the order was already taken from the
        // bytes.
        const QString declared = declaredEncoding(*text);
        if (!declared.isEmpty() && !isUtf16Name(declared))
            return fail(error, u"a UTF-16 byte-order mark, but the declaration names "_s + declared);
        return true;
    }
    if (mark == Mark::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        if (!decodeStrict(decoder, bytes.mid(3), text))
            return fail(error, u"bytes that are not valid UTF-8"_s);
        const QString declared = declaredEncoding(*text);
        if (!declared.isEmpty() && !isUtf8Name(declared))
            return fail(error, u"a UTF-8 byte-order mark, but the declaration names "_s + declared);
        return true;
    }
    // the declaration is ASCII in every 8-bit encoding
    const QString declared = declaredEncoding(QString::fromLatin1(bytes.left(400)));
    if (declared.isEmpty()) {
        // UTF-8 is tried first because text in another 8-bit encoding rarely passes its rules: the
        // byte E4 followed by a plain letter is invalid UTF-8, so the whole text is decoded again
        // as Windows-1252, where E4 is "ä".
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        if (!decodeStrict(utf8, bytes, text))
            *text = Cp1252::decode(bytes);
        return true;
    }
    if (isUtf8Name(declared)) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        if (!decodeStrict(decoder, bytes, text))
            return fail(error, u"bytes that are not valid UTF-8"_s);
        return true;
    }
    if (isUtf16Name(declared))
        return fail(error, u"a declared UTF-16 text in 8-bit bytes"_s);
    if (declared == u"windows-1252"_s || declared == u"cp1252"_s) {
        *text = Cp1252::decode(bytes);
        return true;
    }
    // Kept apart from Windows-1252 because the two differ from 80 to 9F: the byte 80 is the euro
    // sign there, but the control character U+0080 here.
    if (declared == u"iso-8859-1"_s || declared == u"latin1"_s || declared == u"latin-1"_s
        || declared == u"iso_8859-1"_s) {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    if (declared == u"us-ascii"_s || declared == u"ascii"_s) {
        // The Latin-1 conversion below accepts every byte, so the range has to be tested first.
        // The cast matters where char is signed: there a byte above 7F is negative and would pass
        // the comparison.
        for (const char byte : bytes) {
            if (static_cast<unsigned char>(byte) > 0x7F)
                return fail(error, u"bytes that are not valid US-ASCII"_s);
        }
        *text = QString::fromLatin1(bytes);
        return true;
    }
    QStringDecoder decoder(declared.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return fail(error, u"an encoding the system does not know: "_s + declared);
    if (!decodeStrict(decoder, bytes, text))
        return fail(error, u"bytes that are not valid "_s + declared);
    return true;
}

namespace {

// The file's characters, within the size limit.
bool readDecoded(const QString &path, QString *text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, u"cannot be read: "_s + file.errorString());
    if (file.size() > MaxOrderDocumentBytes)
        return fail(error, u"is larger than %1 bytes"_s.arg(MaxOrderDocumentBytes));
    // One byte more than the limit is asked for, so a file that grew after the size test is still
    // noticed, without reading it to its end.
    const QByteArray bytes = file.read(MaxOrderDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, u"cannot be read: "_s + file.errorString());
    if (bytes.size() > MaxOrderDocumentBytes)
        return fail(error, u"is larger than %1 bytes"_s.arg(MaxOrderDocumentBytes));
    return DecodeXmlText(bytes, text, error);
}

// The name after its prefix, as FindNodeByName compares it.
QStringView localName(QStringView qualified)
{
    // Without a colon indexOf gives -1 and the cut starts at 0, which keeps the whole name; for
    // "ns:items" it gives 2 and the cut at 3 leaves "items".
    return qualified.sliced(qualified.indexOf(u':') + 1);
}

} // namespace

bool ReadOrderDocument(const QString &path, QDomDocument &document, QString *error)
{
    QString text;
    QString reason;
    if (!readDecoded(path, &text, &reason))
        return fail(error, reason);
    // Cleared only after the file was decoded, so a file that cannot be read leaves the caller's
    // document as it was.
    document.clear();
    if (!ParseXmlLimited(text, document, XmlNamespaces::Ignored, &reason))
        return fail(error, reason);
    return true;
}

bool ReadOrderDocument(const QString &path, OrderDocumentItems &document, QString *error)
{
    QString text;
    QString reason;
    if (!readDecoded(path, &text, &reason) || !document.read(std::move(text), &reason))
        return fail(error, reason);
    return true;
}

// Where the header and the items' nodes stand, from the events of either
// reading: the root's first "header" and first "items" children by the
// name after the prefix, as FindNodeByName compares names.
class OrderDocumentItems::Layout final : public PlainXml::Events
{
public:
    void startElement(int depth, QStringView name, qsizetype at) override
    {
        // The root is compared with its prefix, unlike the header and items below it, so a
        // prefixed root is not taken for an order document.
        if (depth == 1) {
            orderRoot = name == u"b2bRezod"_s;
        } else if (depth == 2 && orderRoot) {
            const QStringView local = localName(name);
            if (header.start < 0 && local == u"header"_s) {
                header.start = at;
                inHeader = true;
            } else if (!hasItems && local == u"items"_s) {
                // A second items element does not set inItems again, so its children are not added
                // to those of the first.
                hasItems = inItems = true;
            }
        } else if (depth == 3 && inItems) {
            itemStart = at;
        }
    }

    void attribute(QStringView, QStringView) override {}

    void text(int depth, QStringView raw) override { textOrCdata(depth, false, raw); }

    void endElement(int depth, qsizetype after) override
    {
        if (depth == 2 && inHeader) {
            header.end = after;
            inHeader = false;
        } else if (depth == 2) {
            inItems = false;
        } else if (depth == 3 && inItems) {
            // The end is exclusive. If an items start tag of 7 characters begins at 100 and an
            // item of 7 characters follows directly, the span is 107 to 114.
            items.push_back({itemStart, after});
        }
    }

    // the tree keeps no text that is only spacing, but every CDATA section
    void textOrCdata(int depth, bool cdata, QStringView text)
    {
        // An empty span holds the place of a child that is no element, so indices agree with the
        // child nodes of a whole tree; item() gives a null node for it.
        if (depth == 2 && inItems && (cdata || !text.trimmed().isEmpty()))
            items.push_back({});
    }

    // a comment or an instruction
    void otherNode(int depth)
    {
        if (depth == 2 && inItems)
            items.push_back({});
    }

    bool orderRoot = false;
    bool hasItems = false;
    Span header;
    std::vector<Span> items;

private:
    bool inHeader = false;
    bool inItems = false;
    // One value is enough, as elements nested inside an item have a greater depth and do not touch
    // it.
    qsizetype itemStart = -1;
};

// Everything from an earlier reading is dropped first, and a refusal resets the object again, so
// no half-read document remains.
bool OrderDocumentItems::read(QString text, QString *error)
{
    *this = OrderDocumentItems();
    m_text = std::move(text);
    const auto refuse = [this, error](const QString &reason) {
        *this = OrderDocumentItems();
        return fail(error, reason);
    };
    // The plain reading is several times faster than the stream reader and
    // takes the documents the usual programs write; for anything else the
    // stream reader reads the text and gives the reasons of a refusal.
    Layout layout;
    m_plain = PlainXml::ReadDocument(m_text, MaxXmlDepth, layout);
    if (!m_plain) {
        // The plain reading may have reported events before it gave up; without a fresh layout
        // those items would be counted twice.
        layout = Layout();
        // namespaces not processed, as the tree of the whole document is
        // read: names are compared as they are written
        QXmlStreamReader reader(m_text);
        reader.setNamespaceProcessing(false);
        // where the start tag just read begins: no '<' stands inside a tag
        const auto tagStart = [this, &reader] { return m_text.lastIndexOf(u'<', reader.characterOffset() - 1); };
        int depth = 0;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                return refuse(XmlDocumentTypeRefused(reader.lineNumber()));
            case QXmlStreamReader::StartElement:
                // The root has depth 1. The depth is raised before the start event and lowered
                // after the end event, so both events of an element carry the same number.
                if (++depth > MaxXmlDepth)
                    return refuse(XmlNestedTooDeep(reader.lineNumber(), MaxXmlDepth));
                layout.startElement(depth, reader.qualifiedName(), tagStart());
                break;
            case QXmlStreamReader::EndElement:
                layout.endElement(depth, reader.characterOffset());
                --depth;
                break;
            case QXmlStreamReader::Characters:
                layout.textOrCdata(depth, reader.isCDATA(), reader.text());
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::EntityReference:
                layout.otherNode(depth);
                break;
            case QXmlStreamReader::Invalid:
                return refuse(XmlNotWellFormed(reader.lineNumber(), reader.columnNumber(), reader.errorString()));
            default:
                break;
            }
        }
    }
    if (!layout.orderRoot) {
        // no order document: nothing of it is read
        m_text.clear();
        // Success here means only that the text could be read; itemCount() then gives 0.
        return true;
    }
    m_hasItems = layout.hasItems;
    m_items = std::move(layout.items);
    // The header is parsed at once, the items only on request, so m_text must stay unchanged from
    // here on: the spans are offsets into it.
    if (layout.header.start >= 0 && m_hasItems) {
        m_headerElement = elementOf(layout.header, m_headerTree);
        if (!m_headerElement.isNull())
            return true;
    }
    // a header or items deeper in the tree (or a text the item reading
    // cannot split): the searches need the whole tree
    m_items.clear();
    QString reason;
    if (!ParseXmlLimited(m_text, m_whole, XmlNamespaces::Ignored, &reason))
        return refuse(reason);
    // From here m_whole answers for the items and no span refers to the text any more.
    m_text.clear();
    const QDomElement root = m_whole.documentElement();
    m_headerElement = FindNodeByName(root, u"header"_s);
    const QDomElement items = FindNodeByName(root, u"items"_s);
    m_hasItems = !items.isNull();
    m_wholeItems = items.childNodes();
    return true;
}

int OrderDocumentItems::itemCount() const
{
    return m_whole.isNull() ? int(m_items.size()) : m_wholeItems.count();
}

// An index out of range gives a null node. In a whole tree the node is shared, so a change made
// through it reaches m_whole; from a span each call parses a new tree, which the result carries
// along with its node.
OrderDocumentItems::Item OrderDocumentItems::item(int index) const
{
    Item item;
    if (!m_whole.isNull()) {
        item.tree = m_whole;
        item.node = m_wholeItems.at(index);
    } else if (index >= 0 && std::size_t(index) < m_items.size()) {
        item.node = elementOf(m_items[std::size_t(index)], item.tree);
    }
    return item;
}

// The element whose text the span holds, read into the tree by the parse
// that reads a whole document.
QDomElement OrderDocumentItems::elementOf(Span span, QDomDocument &tree) const
{
    // Refuses the empty spans of comments and texts. A null result for the header makes read()
    // turn to the whole tree; for an item it is passed on to the caller.
    if (span.start < 0 || span.end <= span.start || span.end > m_text.size())
        return {};
    const QStringView text = QStringView(m_text).sliced(span.start, span.end - span.start);
    if (!text.startsWith(u'<') || !text.endsWith(u'>'))
        return {};
    if (m_plain && PlainXml::ReadElementTree(text, tree))
        return tree.documentElement();
    // Namespace processing stays off because a prefix may be declared on an element outside the
    // span, and the parser would then refuse the piece for an undeclared prefix.
    if (!tree.setContent(text.toString(), false))
        return {};
    return tree.documentElement();
}
