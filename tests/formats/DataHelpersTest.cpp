/*
 * Pins down the exact results of small conversion and file helpers, mostly through tables of input
 * and expected output run in one loop. Many rows record how odd input is treated, such as stray
 * characters, missing parts or values too large, so changing a helper's tolerance shows up as a
 * changed row. The file tests work in temporary folders, and the password tests cover both fresh
 * digests and stored ones.
 */
#include "DataHelpers.h"
#include "IoError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(Base64, EncodesTheTextAsAOneLineFile)
{
    struct Case {
        QByteArray text;
        QByteArray base64;
    };
    // A CR LF is added to the text before encoding: abc becomes the five bytes 61 62 63 0D 0A and
    // thus YWJjDQo=. Even an empty text therefore encodes to DQo=, not to nothing.
    const Case cases[] = {
        {"abc", "YWJjDQo="},
        {"", "DQo="},
        {"a", "YQ0K"},
        {"%!PS\n\rshowpage\n\r", "JSFQUwoNc2hvd3BhZ2UKDQ0K"},
        {QByteArray(100, 'x'), (QByteArray(100, 'x') + "\r\n").toBase64()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray encoded = Base64EncodeText(c.text);
        EXPECT_EQ(encoded, c.base64);
        EXPECT_FALSE(encoded.contains('\n') || encoded.contains('\r')) << "one line";
        // Decoding does not remove the added line end, so the round trip returns the text plus CR
        // LF.
        EXPECT_EQ(Base64DecodeText(encoded), c.text + "\r\n");
    }
    // The _ba literal keeps its full length; built from a plain C string, the array would end at
    // the zero byte.
    EXPECT_EQ(Base64EncodeText("\xE4\x00\xFF"_ba), "5AD/DQo="_ba) << "bytes pass unchanged";
    EXPECT_FALSE(QFile::exists(u"TEMP.STREAM"_s)) << "no scratch file";
}

TEST(Base64, Decodes)
{
    struct Case {
        QByteArray base64;
        QByteArray bytes;
    };
    // In YQ==YWJj the inner = signs count as '/', value 63, like other characters outside the
    // alphabet. The first group is then 24, 16, 63, 63, which packs into the bytes 61 0F FF.
    const Case cases[] = {
        {"YWJj", "abc"},
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"", ""},
        {"YWJjZGVm", "abcdef"},
        {"/+/+", "\xFF\xEF\xFE"},
        {"Y*Jj", "c\xF2" "c"},   // a character outside the alphabet counts as '/'
        {"YQ==YWJj", "a\x0F\xFF" "abc"}, // only the last group's padding shortens it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base64.toStdString());
        EXPECT_EQ(Base64DecodeText(c.base64), c.bytes);
    }
    // These fail by length, at 5, 1, 6 and 5 characters, none a multiple of four. A line end or
    // blank is not skipped but counted, so wrapped Base64 has to be joined before decoding.
    for (const QByteArray &bad : {"YWJjZ"_ba, "Y"_ba, "YWJj\r\n"_ba, "YW Jj"_ba}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            Base64DecodeText(bad);
            ADD_FAILURE() << "no error";
        } catch (const Base64Error &e) {
            EXPECT_EQ(e.message(), u"Base64: Incorrect string format"_s);
        }
    }
}

TEST(HexText, BothDirections)
{
    struct Case {
        QString hex;
        QString text;
    };
    // A CR LF between two pairs is skipped, but one that splits a pair spoils it and leaves a
    // single zero character. An invalid pair such as 4G also gives zero, and reading goes on with
    // the next pair. A lone last digit counts by its own value, so 414 ends in character 4.
    const Case cases[] = {
        {u"414243"_s, u"ABC"_s},
        {u"41\r\n42"_s, u"AB"_s},
        {u"4\r\n1"_s, QString(QChar(0))},
        {u"4G41"_s, QString(QChar(0)) + u"A"_s},
        {u"ff00e4"_s, QString(QChar(0xFF)) + QChar(0) + QChar(0xE4)},
        {u"414"_s, u"A"_s + QChar(4)},
        {u""_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex.toStdString());
        EXPECT_EQ(HexToText(c.hex), c.text);
        EXPECT_EQ(HexToBytes(c.hex), c.text.toLatin1());
    }
    // Just the low byte of a character is written, so U+20AC becomes AC and cannot be restored.
    // The round trip below therefore stays within 0 to 255.
    EXPECT_EQ(TextToHex(QString(QChar(0x20AC))), u"AC"_s);
    EXPECT_EQ(TextToHex(u"A\u00FF\u0001"_s), u"41FF01"_s);
    QString all;
    for (int i = 0; i < 256; ++i)
        all.append(QChar(i));
    EXPECT_EQ(HexToText(TextToHex(all)), all);
}

TEST(ReplaceAll, ReplacesWithoutRescanning)
{
    struct Case {
        QString text, pattern, replacement, result;
    };
    // Inserted text is not searched again, so three a's become six and the call ends. Matches do
    // not overlap: aaaa holds aa twice. An empty pattern changes nothing, and case matters.
    const Case cases[] = {
        {u"aaa"_s, u"a"_s, u"aa"_s, u"aaaaaa"_s},
        {u"aaa"_s, u""_s, u"x"_s, u"aaa"_s},
        {u"aaaa"_s, u"aa"_s, u"b"_s, u"bb"_s},
        {u"Abc abc"_s, u"abc"_s, u"x"_s, u"Abc x"_s},
        {u"C:\\a\\b"_s, u"\\"_s, u"/"_s, u"C:/a/b"_s},
        {u""_s, u"a"_s, u"b"_s, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.result) << c.text.toStdString();
}

TEST(TextFiles, ReadLinesInWindows1252)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray content;
        QString lines;
        QString flat;
        int count;
    };
    // CR LF, a lone LF and a lone CR each end a line, and each line is returned with CR LF, even a
    // last one that had no line end. The third row thus counts four lines: a, b, an empty one and
    // c. In Windows-1252 the byte F6 is ö and 80 is the euro sign.
    const Case cases[] = {
        {"eins\r\nzwei\r\n", u"eins\r\nzwei\r\n"_s, u"einszwei"_s, 2},
        {"eins\nzwei", u"eins\r\nzwei\r\n"_s, u"einszwei"_s, 2},
        {"a\rb\r\n\r\nc", u"a\r\nb\r\n\r\nc\r\n"_s, u"abc"_s, 4},
        {"H\xF6he \x80", u"Höhe €\r\n"_s, u"Höhe €"_s, 1},
        {"", u""_s, u""_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const QString path = dir.filePath(u"t.txt"_s);
        // The same file is overwritten for each case, so the three functions must be called before
        // the next round.
        writeFileBytes(path, c.content);
        EXPECT_EQ(ReadTextFile(path), c.lines);
        EXPECT_EQ(ReadTextFileFlat(path), c.flat);
        EXPECT_EQ(CountFileLines(path), c.count);
    }
    const QString missing = dir.filePath(u"missing.txt"_s);
    EXPECT_THROW(ReadTextFile(missing), IoError);
    EXPECT_THROW(ReadTextFileFlat(missing), IoError);
    // Counting treats a missing file as having no lines, whereas the two reading functions throw;
    // a caller cannot tell it from an empty file by the count.
    EXPECT_EQ(CountFileLines(missing), 0);
    EXPECT_THROW(ReadTextFile(dir.path()), IoError) << "a folder is no file";
}

TEST(TextFiles, FilesEqualComparesContentAndLength)
{
    QTemporaryDir dir;
    // Writes a file and returns its path. The table below calls this for its rows before any
    // comparison runs, so each name may be used once; a repeated name would overwrite an earlier
    // row's file.
    const auto file = [&](const char *name, const QByteArray &content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeFileBytes(path, content);
        return path;
    };
    const QByteArray big(20000, 'x');
    QByteArray bigOther = big;
    // Keeps the length at 20000 and changes one byte far from the start, so neither the sizes nor
    // the beginning of the files reveal the difference.
    bigOther[15000] = 'y';
    const QString a = file("a", "same bytes");
    struct Case {
        const char *name;
        QString first;
        QString second;
        bool equal;
    };
    const Case cases[] = {
        {"same", a, file("b", "same bytes"), true},
        {"itself", a, a, true},
        {"different", a, file("c", "same bytez"), false},
        {"the beginning of the other", a, file("d", "same bytes and more"), false},
        {"empty and not empty", file("e", ""), a, false},
        {"both empty", file("f", ""), file("g", ""), true},
        {"several blocks", file("h", big), file("i", big), true},
        {"differ in a later block", file("j", big), file("k", bigOther), false},
        {"missing", a, dir.filePath(u"missing"_s), false},
        {"missing first", dir.filePath(u"missing"_s), a, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilesEqual(c.first, c.second), c.equal) << c.name;
}

TEST(ExtractUrlFileName, TheLastPart)
{
    struct Case {
        QString url;
        QString name;
    };
    // A trailing slash leaves an empty last part, which is dropped, so path/ gives path. In "a/ /"
    // the part before it is a blank, which is trimmed to nothing and not skipped in turn.
    const Case cases[] = {
        {u"http://frames.example/path/name.zip"_s, u"name.zip"_s},
        {u"http://frames.example/path/"_s, u"path"_s},
        {u"name.jpg"_s, u"name.jpg"_s},
        {u"a/ b.jpg "_s, u"b.jpg"_s},
        {u"a//b"_s, u"b"_s},
        {u"a/ /"_s, u""_s}, // only the last empty part is dropped
        {u"/"_s, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractUrlFileName(c.url), c.name) << c.url.toStdString();
    // An empty or blank address throws, while the single slash above returns an empty name;
    // callers need to expect both.
    for (const QString &empty : {u""_s, u"  "_s})
        EXPECT_THROW(ExtractUrlFileName(empty), std::out_of_range) << empty.toStdString();
}

TEST(IPAddressToInt, PartsAsBytesOfANumber)
{
    struct Case {
        QString address;
        qint64 value;
    };
    const Case cases[] = {
        {u"192.168.0.1"_s, 192LL * 16777216 + 168 * 65536 + 1},
        {u"10.1"_s, 10LL * 16777216 + 1 * 65536},
        {u" 10 . 0 . 0 . 7 "_s, 10LL * 16777216 + 7},
        {u"255.255.255.255"_s, 4294967295LL},
        {u"1.x.2.3"_s, 16777216LL + 2 * 256 + 3},
        {u"1.2.3.4.5"_s, 16909060LL},
        {u"300.0.0.0"_s, 300LL * 16777216},
        {u""_s, 0},
        {u"-1.0.0.0"_s, -16777216LL},
        // a part whose share does not fit in 64 bits counts as 0 (the
        // workstation's TracerIPAddress once held the first of these)
        {u"99999999999999999.0.0.1"_s, 1},
        {u"549755813887.255.255.255"_s, std::numeric_limits<qint64>::max()},
        {u"549755813888.0.0.7"_s, 7},
        {u"549755813887.256.0.0"_s, std::numeric_limits<qint64>::max() - 16777215},
        {u"-549755813888.0.0.0"_s, std::numeric_limits<qint64>::min()},
        {u"-549755813888.-1.0.0"_s, std::numeric_limits<qint64>::min()},
        {u"-549755813889.0.0.2"_s, 2},
    };
    // The limit applies to the running sum as well: 549755813887 times 16777216 is 2^63 - 2^24, so
    // adding 255.255.255 just reaches the maximum, whereas a second part of 256 would pass it and
    // is dropped.
    for (const Case &c : cases)
        EXPECT_EQ(IPAddressToInt(c.address), c.value) << c.address.toStdString();
}

TEST(MaterialCodeToName, FourMaterials)
{
    // Indexed by code; the empty entries at 0 and 5 are the codes just outside the known range.
    // Code -1 cannot index the array and is checked on its own.
    const QString names[] = {u""_s, u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s, u""_s};
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(MaterialCodeToName(code), names[code]) << code;
    EXPECT_EQ(MaterialCodeToName(-1), u""_s);
}

TEST(HashPassword, SaltedDigestAndItsCheck)
{
    // An empty password is stored as an empty digest, and that digest accepts nothing but the
    // empty password.
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_TRUE(PasswordMatchesDigest(QString(), QString()));
    EXPECT_FALSE(PasswordMatchesDigest(u"x"_s, QString()));

    const QString digest = HashPassword(u"Preis2024"_s);
    EXPECT_TRUE(digest.startsWith(u"PB2:"_s)) << digest.toStdString();
    // Four characters of prefix, then 96 hex digits: 32 for the 16 bytes of salt and 64 for the 32
    // bytes of the derived key.
    EXPECT_EQ(digest.size(), 4 + 96);
    EXPECT_FALSE(digest.contains(u"Preis"_s));
    // Because of the salt, two digests of one password cannot be compared for equality; a check
    // has to go through PasswordMatchesDigest.
    EXPECT_NE(HashPassword(u"Preis2024"_s), digest) << "a new salt every time";

    EXPECT_TRUE(PasswordMatchesDigest(u"Preis2024"_s, digest));
    const QString wrong[] = {u""_s, u"preis2024"_s, u"Preis2024 "_s};
    for (const QString &typed : wrong)
        EXPECT_FALSE(PasswordMatchesDigest(typed, digest)) << typed.toStdString();

    const QString umlaut = HashPassword(u"Grüße"_s);
    EXPECT_TRUE(PasswordMatchesDigest(u"Grüße"_s, umlaut));
    EXPECT_FALSE(PasswordMatchesDigest(u"Grusse"_s, umlaut));

    // stored values that are no digest of this program never match
    QString flipped = digest;
    // Swaps the last digit for another valid one, so the digest keeps its form and differs in
    // value alone.
    flipped[flipped.size() - 1] = flipped.back() == u'0' ? u'1' : u'0';
    // After the altered digest come a shortened one, plain hex without the prefix, a full digest
    // stripped of its prefix, and one of the right length whose characters are not hex digits.
    const QString foreign[] = {flipped, digest.left(50), u"4A7F3C"_s, digest.mid(4), u"PB2:"_s + QString(96, u'Z')};
    for (const QString &stored : foreign)
        EXPECT_FALSE(PasswordMatchesDigest(u"Preis2024"_s, stored)) << stored.toStdString();
}

// Digests stored by earlier versions of the program, and the standard's
// own key derivation (Python's hashlib.pbkdf2_hmac, SHA-256, 50,000
// rounds, salt 00 01 ... 0F) of the same passwords: a stored digest
// still matches after the derivation's code changed.
TEST(HashPassword, StoredDigestsStillMatch)
{
    // Fixed digests are needed here: a fresh one is made and checked by the same code, so it would
    // still match if both sides changed together.
    const struct
    {
        QString password;
        QString digest;
    } cases[] = {
        {u"Preis2024"_s,
         u"PB2:000102030405060708090A0B0C0D0E0FA9F685D50D588CA2E01996F386E7734BAC90A42A56F8CDA1C336EE156AE7AADA"_s},
        {u"Grüße"_s,
         u"PB2:000102030405060708090A0B0C0D0E0F0CBE8ED938E5E1A27CE4604F602E2A32740FEF627573FEF72342D3409DC05DA0"_s},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(PasswordMatchesDigest(c.password, c.digest)) << c.password.toStdString();
        // The longer password must fail against the same digest, which shows that the match above
        // depends on the password.
        EXPECT_FALSE(PasswordMatchesDigest(c.password + u'x', c.digest)) << c.password.toStdString();
    }
}
