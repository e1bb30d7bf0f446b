/*
 * Checks the reading of XML order documents at two levels: DecodeXmlText, from raw bytes to text,
 * and ReadOrderDocument, from a path to a QDomDocument. The inputs are byte strings built in
 * memory, mostly listed in tables of EncodingCase whose label identifies a failing entry. Accepted
 * input has to give back the same characters; refused input has to return false, and in the table
 * loops it must also leave an error message. Tests that need real files write them into a
 * QTemporaryDir, which removes them when the test ends.
 */
#include "Cp1252.h"
#include "OrderDocumentFile.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes two bytes per UTF-16 code unit, low byte first when littleEndian is set: "ü" (U+00FC)
// becomes FC 00, or 00 FC in big-endian order. The byte order mark is optional so that a test can
// also leave the decoder without that hint.
QByteArray utf16(const QString &text, bool littleEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const QChar ch : text) {
        const char low = static_cast<char>(ch.unicode() & 0xFF), high = static_cast<char>(ch.unicode() >> 8);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

// The two special characters tell the encodings apart. "ü" is the byte FC in both Windows-1252 and
// ISO-8859-1 but two bytes in UTF-8; "€" is 80 in Windows-1252 and has no place in ISO-8859-1.
const QString kBody = u"<b2bRezod><header><name>Müller €</name></header></b2bRezod>"_s;

struct EncodingCase
{
    const char *what;
    QByteArray bytes;
};

// Documents in every encoding other programs write: the name reads back
// as written.
TEST(OrderDocumentEncoding, EveryDeclaredAndUndeclaredEncodingIsRead)
{
    const QString latin1Body = u"<b2bRezod><header><name>Müller ¤</name></header></b2bRezod>"_s;
    const EncodingCase cases[] = {
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kBody.toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kBody.toUtf8()},
        {"UTF-8 with BOM, no declaration", "\xEF\xBB\xBF" + kBody.toUtf8()},
        {"UTF-8 undeclared", kBody.toUtf8()},
        {"UTF-16LE with BOM", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + kBody, true, true)},
        {"UTF-16BE with BOM", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + kBody, false, true)},
        {"UTF-16LE without BOM", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + kBody, true, false)},
        {"windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + Cp1252::encode(kBody)},
        {"undeclared 8-bit is Windows-1252", "<?xml version=\"1.0\"?>" + Cp1252::encode(kBody)},
    };
    for (const EncodingCase &c : cases) {
        QString text, error;
        // An ASSERT leaves the whole test at the first failing entry, so the label in the message
        // is the only one reported.
        ASSERT_TRUE(DecodeXmlText(c.bytes, &text, &error)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(text.contains(u"<name>Müller €</name>"_s)) << c.what << ": " << text.toStdString();
    }
    // ISO-8859-1 has no euro sign: byte 0xA4 is the currency sign there
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>" + latin1Body.toLatin1();
    QString text, error;
    ASSERT_TRUE(DecodeXmlText(latin1, &text, &error));
    EXPECT_TRUE(text.contains(u"Müller ¤"_s));
}

TEST(OrderDocumentEncoding, ContradictionsAndInvalidBytesAreRefused)
{
    // In the UTF-8 entries FC cannot start a character, and C3 announces a second byte that "<" is
    // not. The odd-length entry has 2 bytes of mark, 8 for "<a/>" and one more, 11 in all. A hex
    // escape takes in any hex digits that follow it: "\xFCller" works because "l" is not one.
    const EncodingCase cases[] = {
        {"UTF-8 BOM, ISO-8859-1 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"},
        {"UTF-16 BOM, UTF-8 declared", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"_s, true, true)},
        {"UTF-8 declared, Latin-1 byte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>M\xFCller</a>"},
        {"UTF-8 BOM, invalid byte", "\xEF\xBB\xBF<a>\xC3</a>"},
        {"US-ASCII declared, 8-bit byte", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><a/>"},
        {"UTF-16 declared in 8-bit bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
        {"UTF-16 of odd length", utf16(u"<a/>"_s, true, true) + "x"},
    };
    for (const EncodingCase &c : cases) {
        QString text, error;
        EXPECT_FALSE(DecodeXmlText(c.bytes, &text, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// The parse of a file from outside: no entity is ever expanded, depth and
// size are bounded.
TEST(OrderDocumentFile, MalformedAndHostileFilesAreRefused)
{
    QTemporaryDir dir;
    // 100,000 opening tags of three bytes make 300,000 bytes, little beside the 50 MB file below.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The nested entities would expand to just 360 characters: a is 10, b is six times a, c is six
    // times b. Refusal is therefore expected even for a harmless size, not merely once an
    // expansion grows large.
    const EncodingCase cases[] = {
        {"empty", ""},
        {"not XML", "order 4711, please"},
        {"cut", "<?xml version=\"1.0\"?><b2bRezod><header><name>M"},
        {"DTD with nested entities",
         "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]><b2bRezod><header>&c;</header></b2bRezod>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<b2bRezod><header>&x;</header></b2bRezod>"},
        {"100,000 nested elements", deep},
    };
    for (const EncodingCase &c : cases) {
        // The label doubles as the file name, so it must be unique in the table and free of path
        // separators.
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        writeFileBytes(path, c.bytes);
        QDomDocument document;
        QString error;
        EXPECT_FALSE(ReadOrderDocument(path, document, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The file gets a valid start and is then stretched to 52,428,800 bytes by resize, which
    // spares building the content in memory. The inner block ends the life of the QFile, so it is
    // closed before the document is read.
    const QString big = dir.filePath(u"50 MB"_s);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><b2bRezod><header/><items>");
        ASSERT_TRUE(file.resize(50 * 1024 * 1024));
    }
    QDomDocument document;
    QString error;
    EXPECT_FALSE(ReadOrderDocument(big, document, &error));
    // The wording matters here: the padded file is not well-formed either, and "larger" shows that
    // its size was the ground for refusal.
    EXPECT_TRUE(error.contains(u"larger"_s)) << error.toStdString();
    EXPECT_FALSE(ReadOrderDocument(dir.filePath(u"missing"_s), document, &error));
}

TEST(OrderDocumentFile, ADeclaredWindowsDocumentParses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"order.xml"_s);
    writeFileBytes(path, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + Cp1252::encode(kBody));
    QDomDocument document;
    QString error;
    ASSERT_TRUE(ReadOrderDocument(path, document, &error)) << error.toStdString();
    // Walks from the root b2bRezod to header and on to name, so the text is checked in the parsed
    // tree and not just in the decoded string.
    EXPECT_EQ(document.documentElement().firstChildElement().firstChildElement().text(), u"Müller €"_s);
}

} // namespace
