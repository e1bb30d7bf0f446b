#include "OrderDocumentFile.h"

#include "Cp1252.h"
#include "XmlLimits.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

enum class Mark { None, Utf8, Utf16LE, Utf16BE };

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
    static const QRegularExpression declaration(
        u"^\\s*<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"_s);
    const QRegularExpressionMatch match = declaration.match(start.left(400));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool decodeStrict(QStringDecoder &decoder, const QByteArray &bytes, QString *text)
{
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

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

bool DecodeXmlText(const QByteArray &bytes, QString *text, QString *error)
{
    const Mark mark = byteOrderMark(bytes);
    if (mark == Mark::Utf16LE || mark == Mark::Utf16BE) {
        QStringDecoder decoder(mark == Mark::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        const bool withMark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        if (!decodeStrict(decoder, withMark ? bytes.mid(2) : bytes, text) || bytes.size() % 2 != 0)
            return fail(error, u"bytes that are not valid UTF-16"_s);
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
    if (declared == u"iso-8859-1"_s || declared == u"latin1"_s || declared == u"latin-1"_s
        || declared == u"iso_8859-1"_s) {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    if (declared == u"us-ascii"_s || declared == u"ascii"_s) {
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

bool ReadOrderDocument(const QString &path, QDomDocument &document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, u"cannot be read: "_s + file.errorString());
    if (file.size() > MaxOrderDocumentBytes)
        return fail(error, u"is larger than %1 bytes"_s.arg(MaxOrderDocumentBytes));
    const QByteArray bytes = file.read(MaxOrderDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, u"cannot be read: "_s + file.errorString());
    if (bytes.size() > MaxOrderDocumentBytes)
        return fail(error, u"is larger than %1 bytes"_s.arg(MaxOrderDocumentBytes));
    QString text;
    QString reason;
    if (!DecodeXmlText(bytes, &text, &reason))
        return fail(error, reason);
    document.clear();
    if (!ParseXmlLimited(text, document, XmlNamespaces::Ignored, &reason))
        return fail(error, reason);
    return true;
}
