/*
 * Checks reading, writing and deleting keys of an INI file, mostly by comparing the bytes on disk
 * with the bytes expected after a change. The tests built on the fixture class start from a fresh
 * copy of a sample file; the others write a small file of their own or start without one. The
 * common demand is that an edit touches its own line only: order, line ends, encoding and
 * unreadable lines stay as they were. Values or names with line breaks must not create further
 * lines, and a name that could not be read back is refused with an IoError.
 */
#include "IoError.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Gives each test its own temporary folder with a copy of the sample file, and keeps the original
// bytes for building the expected result. The folder is declared before the path because members
// are initialised in that order and the path is made from the folder.
class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"ZK4.INI"_s);
    QByteArray fixture = readFileBytes(testDataPath(u"core/shop.ini"_s));

    void SetUp() override { writeFileBytes(path, fixture); }
};

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"norva"_s, u"Kundennr"_s, u""_s), u"1234567"_s);
    EXPECT_EQ(ini.ReadString(u"NORVA"_s, u"KUNDENNR"_s, u""_s), u"1234567"_s);
    ini.WriteString(u"Norva"_s, u"Kundennr"_s, u"7654321"_s);
    EXPECT_EQ(ini.ReadString(u"NORVA"_s, u"KundenNr"_s, u""_s), u"7654321"_s);
    // Counts in the raw bytes, because reading back alone would not show a second line added
    // beside the old one.
    EXPECT_EQ(readFileBytes(path).count("7654321"), 1);
    EXPECT_EQ(readFileBytes(path).count("1234567"), 0);
}

TEST_F(IniFileTest, ValuesAreTrimmedUnquotedAndWindowsText)
{
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Debug"_s, u"x"_s), u"NEIN"_s);
    // The file holds Preis="EKPREIS"; the quotes are not part of the value.
    EXPECT_EQ(ini.ReadString(u"NORVA"_s, u"Preis"_s, u"x"_s), u"EKPREIS"_s);
    // The name is stored with the single byte FC for the umlaut, so this also checks decoding as
    // Windows text.
    EXPECT_EQ(ini.ReadString(u"NORVA"_s, u"Name"_s, u"x"_s), u"Müller"_s);
    // A line without an equals sign is no key, so asking for its text gives the default, just as a
    // missing section does.
    EXPECT_EQ(ini.ReadString(u"KASSE1"_s, u"keine Zuweisung hier"_s, u"dflt"_s), u"dflt"_s);
    EXPECT_EQ(ini.ReadString(u"NOPE"_s, u"Config"_s, u"dflt"_s), u"dflt"_s);
}

TEST_F(IniFileTest, WritingOneKeyLeavesEveryOtherLineAlone)
{
    TIniFile ini(path);
    // The key is asked for as "language", but the line keeps its own spelling "Language"; only the
    // value after the equals sign changes.
    ini.WriteString(u"MAIN"_s, u"language"_s, u"DE"_s);
    QByteArray expected = fixture;
    expected.replace("Language=AT", "Language=DE");
    EXPECT_EQ(readFileBytes(path), expected);
}

// Every start writes the program folder back: the file is written only
// when a line changes, and a changed line still is.
TEST_F(IniFileTest, WritingTheValueAlreadyThereLeavesTheFileAlone)
{
    // A write that happens puts a new file in place of the old one, which shows as another inode
    // number; an untouched file keeps its number. Comparing contents could not tell the two apart,
    // since writing the same value gives the same bytes. Zero stands for a failed stat, which is
    // why the first result is asserted.
    const auto inode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    TIniFile ini(path);
    const ino_t before = inode();
    ASSERT_NE(before, ino_t(0));
    ini.WriteString(u"main"_s, u"LANGUAGE"_s, u"AT"_s);
    ini.WriteString(u"NORVA"_s, u"Name"_s, u"Müller"_s);
    EXPECT_EQ(inode(), before) << "the same lines: not written again";
    EXPECT_EQ(readFileBytes(path), fixture);

    // Names are compared without regard to case, but values are not: "at" differs from the stored
    // "AT" and has to reach the file.
    ini.WriteString(u"MAIN"_s, u"Language"_s, u"at"_s);
    EXPECT_NE(inode(), before) << "another value, if only in case, is written";
    QByteArray expected = fixture;
    expected.replace("Language=AT", "Language=at");
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionNewSectionsToTheEnd)
{
    TIniFile ini(path);
    ini.WriteString(u"NORVA"_s, u"Modus"_s, u"2"_s);
    ini.WriteInteger(u"KASSE2"_s, u"TracerModell"_s, 14);
    QByteArray expected = fixture;
    // The Name line is the last one of its section, so the new key follows it even though other
    // sections come later. KASSE2 does not exist yet, so its header and key are appended to the
    // file.
    expected.replace("Name=M\xfcller\r\n", "Name=M\xfcller\r\nModus=2\r\n");
    expected.append("[KASSE2]\r\nTracerModell=14\r\n");
    EXPECT_EQ(readFileBytes(path), expected);
    EXPECT_EQ(ini.ReadInteger(u"kasse2"_s, u"tracermodell"_s, 0), 14);
}

TEST_F(IniFileTest, IntegersAcceptHexAndFallBackToTheDefault)
{
    TIniFile ini(path);
    struct Case
    {
        QString text;
        int expected;
    };
    // Blanks around a number are ignored, and both 0x and $ mark hexadecimal. 0xFFFFFFFF fills 32
    // bits and reads as -1, while the decimal 99999999999 does not fit and gives the default.
    // Trailing letters, a fraction, a bare 0x and an empty value give the default 99 as well; no
    // leading part such as the 12 of "12abc" is used.
    const Case cases[] = {
        {u"42"_s, 42}, {u" -7 "_s, -7}, {u"0x1F"_s, 31}, {u"0X10"_s, 16}, {u"$ff"_s, 255},
        {u"0xFFFFFFFF"_s, -1}, {u"12abc"_s, 99}, {u""_s, 99}, {u"1.5"_s, 99}, {u"0x"_s, 99},
        {u"99999999999"_s, 99}, {u"JA"_s, 99},
    };
    for (const Case &c : cases) {
        // Each round writes over the same key, so a value left from the round before would show as
        // a wrong number.
        ini.WriteString(u"MAIN"_s, u"Number"_s, c.text);
        EXPECT_EQ(ini.ReadInteger(u"MAIN"_s, u"Number"_s, 99), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(ini.ReadInteger(u"MAIN"_s, u"Missing"_s, 5), 5);
}

TEST_F(IniFileTest, ValuesUpTo2047CharactersSurvive)
{
    TIniFile ini(path);
    QString value;
    // Running through a to z instead of repeating one letter makes a lost or shifted piece
    // visible, not only a wrong length.
    for (int i = 0; i < 2047; ++i)
        value.append(QChar(u'a' + i % 26));
    ini.WriteString(u"MAIN"_s, u"Long"_s, value);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Long"_s, u""_s), value);
    // This value has 2047 + 3 = 2050 characters; what is read back is the first 2047, without the
    // XYZ.
    ini.WriteString(u"MAIN"_s, u"Longer"_s, value + u"XYZ"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Longer"_s, u""_s), value);
}

TEST_F(IniFileTest, DeleteKeyRemovesOnlyItsLine)
{
    TIniFile ini(path);
    ini.DeleteKey(u"norva"_s, u"PREIS"_s);
    QByteArray expected = fixture;
    expected.replace("Preis=\"EKPREIS\"\r\n", "");
    EXPECT_EQ(readFileBytes(path), expected);
    // Deleting a key or a section that is not there is no error and leaves the bytes unchanged.
    ini.DeleteKey(u"NORVA"_s, u"absent"_s);
    ini.DeleteKey(u"absent"_s, u"absent"_s);
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddKeys)
{
    TIniFile ini(path);
    // Each line break character becomes one blank, so every CR LF pair turns into two. Were the
    // text written as it is, a second [MAIN] header and a Debug line would stand in the file.
    ini.WriteString(u"MAIN"_s, u"Remark"_s, u"a\r\n[MAIN]\r\nDebug=JA"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Debug"_s, u""_s), u"NEIN"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Remark"_s, u""_s), u"a  [MAIN]  Debug=JA"_s);
}

TEST(IniFile, AMissingFileReadsDefaultsAndIsCreatedByTheFirstWrite)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    // Reading does not need the file to exist; the default comes back and the first write below
    // creates it.
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Config"_s, u"NORVA"_s), u"NORVA"_s);
    ini.WriteString(u"MAIN"_s, u"MainDir"_s, u"/opt/zk4"_s);
    // An empty section name is a section of its own, written as "[]" and found again by the empty
    // name.
    ini.WriteString(u""_s, u"TracerPort"_s, u"COM1"_s);
    EXPECT_EQ(readFileBytes(dir.filePath(u"ZK4.INI"_s)), QByteArray("[MAIN]\r\nMainDir=/opt/zk4\r\n[]\r\nTracerPort=COM1\r\n"));
    EXPECT_EQ(ini.ReadString(u""_s, u"TracerPort"_s, u""_s), u"COM1"_s);
}

TEST(IniFile, ReadsLfOnlyFilesWithoutAFinalLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lf.ini"_s);
    writeFileBytes(path, "[MAIN]\nA=1\n[X]\nB=2");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"X"_s, u"B"_s, u""_s), u"2"_s);
    ini.WriteString(u"X"_s, u"C"_s, u"3"_s);
    ini.WriteString(u"MAIN"_s, u"D"_s, u"4"_s);
    // The new lines end in LF like the rest of the file, not in CR LF. "B=2" had no line end, so
    // one is added before "C=3"; otherwise both would run together. D goes to the end of MAIN,
    // ahead of the header [X].
    EXPECT_EQ(readFileBytes(path), QByteArray("[MAIN]\nA=1\nD=4\n[X]\nB=2\nC=3\n"));
}

TEST(IniFile, KeepsAUtf8ByteOrderMarkAndItsEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bom.ini"_s);
    // The byte order mark makes the file UTF-8, so the umlaut is the two bytes C3 BC here and not
    // the single FC of Windows text. A new value has to follow the same encoding: the "ö" of Köln
    // goes out as C3 B6.
    writeFileBytes(path, "\xEF\xBB\xBF[MAIN]\r\nName=M\xC3\xBCller\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"main"_s, u"name"_s, u""_s), u"Müller"_s);
    ini.WriteString(u"MAIN"_s, u"Ort"_s, u"Köln"_s);
    EXPECT_EQ(readFileBytes(path), QByteArray("\xEF\xBB\xBF[MAIN]\r\nName=M\xC3\xBCller\r\nOrt=K\xC3\xB6ln\r\n"));
}

TEST(IniFile, GarbageLinesAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"odd.ini"_s);
    // None of these lines may disturb the lookup: "[MAIN" lacks its bracket and is no header, "=no
    // key" has no name, and ";A=1" is a comment, so A is 2 and not 1.
    const QByteArray odd("garbage before\r\n=no key\r\n[MAIN\r\n[MAIN]\r\n\x01\x02\xFF\r\n;A=1\r\nA=2\r\n");
    writeFileBytes(path, odd);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"A"_s, u""_s), u"2"_s);
    ini.WriteString(u"MAIN"_s, u"A"_s, u"3"_s);
    QByteArray expected = odd;
    expected.replace("\r\nA=2", "\r\nA=3");
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST(IniFile, ARefusedWriteNamesTheFile)
{
    QTemporaryDir dir;
    // The folder "sub" is not created, so the file cannot be written and the error must carry its
    // full path.
    const QString path = dir.filePath(u"sub/ZK4.INI"_s);
    TIniFile ini(path);
    try {
        ini.WriteString(u"MAIN"_s, u"A"_s, u"1"_s);
        FAIL() << "expected IoError";
    } catch (const IoError &e) {
        EXPECT_TRUE(e.message().contains(path));
    }
}

TEST(IniFile, AMegabyteFileWithoutSectionsReadsDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.ini"_s);
    // One line of 1,048,576 characters without a header or a line end. The write has to close that
    // line first, so that the new header starts on a line of its own.
    writeFileBytes(path, QByteArray(1 << 20, 'x'));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"A"_s, u"d"_s), u"d"_s);
    ini.WriteString(u"MAIN"_s, u"A"_s, u"1"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"A"_s, u"d"_s), u"1"_s);
    EXPECT_TRUE(readFileBytes(path).startsWith(QByteArray(1 << 20, 'x') + "\r\n[MAIN]"));
}

// Names built from outside text (the workstation section is named after the
// computer) cannot plant keys: a line break in a section or key name is a
// blank, as in a value, and the same name reads the value back.
TEST(IniFile, ALineBreakInANameCannotAddKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ZK4.INI"_s);
    writeFileBytes(path, "[MAIN]\r\nConfig=NORVA\r\n");
    TIniFile ini(path);
    // The first section name would, if written raw, close its own header, plant Debug=JA and open
    // a second [MAIN]. The others try the same through a key name and with a lone LF or CR.
    const struct {
        QString section;
        QString key;
        QString value;
    } writes[] = {
        { u"WS1\r\nDebug=JA\r\n[MAIN"_s, u"TracerPort"_s, u"COM1"_s },
        { u"MAIN"_s, u"Key\r\nInjected"_s, u"v"_s },
        { u"WS2\nDebug=JA"_s, u"Port\rDebug"_s, u"COM2"_s },
    };
    for (const auto &w : writes)
        ini.WriteString(w.section, w.key, w.value);

    // Each CR or LF has become one blank, so the first name ends as the single header "[WS1
    // Debug=JA  [MAIN]". The key "Key  Injected" stands under the existing [MAIN], ahead of the
    // new sections.
    EXPECT_EQ(readFileBytes(path),
        "[MAIN]\r\nConfig=NORVA\r\nKey  Injected=v\r\n[WS1  Debug=JA  [MAIN]\r\nTracerPort=COM1\r\n"
        "[WS2 Debug=JA]\r\nPort Debug=COM2\r\n");
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Debug"_s, u"NEIN"_s), u"NEIN"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Injected"_s, u"-"_s), u"-"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"TracerPort"_s, u"-"_s), u"-"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Config"_s, u"-"_s), u"NORVA"_s);
    // Reads with the raw names, line breaks included: lookups must turn them into blanks the same
    // way as writes do, or the values could not be found again.
    for (const auto &w : writes)
        EXPECT_EQ(ini.ReadString(w.section, w.key, u"-"_s), w.value) << w.key.toStdString();
    ini.DeleteKey(writes[1].section, writes[1].key);
    EXPECT_EQ(ini.ReadString(writes[1].section, writes[1].key, u"-"_s), u"-"_s);
}

TEST(IniFile, ANulInAValueIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ZK4.INI"_s);
    TIniFile ini(path);
    // The NUL is joined on as a QChar to put it between "ab" and "cd" as a character of the text.
    const QString value = u"ab"_s + QChar(0) + u"cd"_s;
    ini.WriteString(u"MAIN"_s, u"Value"_s, value);
    ini.WriteString(u"MAIN"_s, u"After"_s, u"x"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Value"_s, u""_s), value);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"After"_s, u""_s), u"x"_s);
    // The length is given because the constructor would otherwise stop at the NUL: 8 bytes for the
    // header line, 13 for Value and 9 for After make 30.
    EXPECT_EQ(readFileBytes(path), QByteArray("[MAIN]\r\nValue=ab\0cd\r\nAfter=x\r\n", 30));
}

// A name is written so that it reads back as itself, or refused: a "]" in a
// section name, blanks around a name; a key name with "=" (or one that
// starts like a comment or a section) is refused and the file stays as it
// was.
TEST(IniFile, OddNamesReadBackOrAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ZK4.INI"_s);
    const QByteArray start("[MAIN]\r\nConfig=NORVA\r\n");
    writeFileBytes(path, start);
    TIniFile ini(path);
    const struct {
        QString section;
        QString key;
    } kept[] = {
        { u"WS]1"_s, u"TracerPort"_s },
        { u"[WS2"_s, u"Port"_s },
        { u"]"_s, u"A"_s },
        { u" WS3 "_s, u" Key "_s },
        { u"MAIN"_s, u"Käse€"_s },
    };
    for (const auto &k : kept) {
        SCOPED_TRACE(k.section.toStdString() + "/" + k.key.toStdString());
        ini.WriteString(k.section, k.key, u"v1"_s);
        // The second write must find the line made by the first one under the same odd name; if it
        // did not, a second line would appear.
        ini.WriteString(k.section, k.key, u"v2"_s);
        EXPECT_EQ(ini.ReadString(k.section, k.key, u"-"_s), u"v2"_s);
        // Earlier rounds deleted their keys, so a single "v2" in the whole file belongs to this
        // round.
        EXPECT_EQ(readFileBytes(path).count("v2"), 1) << "one line, written over";
        ini.DeleteKey(k.section, k.key);
        EXPECT_EQ(ini.ReadString(k.section, k.key, u"-"_s), u"-"_s);
    }
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Config"_s, u"-"_s), u"NORVA"_s);

    // Taken after the loop above, since its writes changed the file; the refused writes are
    // measured against this state.
    const QByteArray before = readFileBytes(path);
    // Written as they stand, these names would read back as something else: "Debug=JA" as the key
    // Debug, ";Comment" as a comment and "[MAIN]" as a header. The blank name and the bare "="
    // leave no name at all.
    for (const QString &key : { u"Debug=JA"_s, u"="_s, u"  "_s, u";Comment"_s, u"[MAIN]"_s }) {
        SCOPED_TRACE(key.toStdString());
        try {
            ini.WriteString(u"MAIN"_s, key, u"x"_s);
            ADD_FAILURE() << "written";
        } catch (const IoError &e) {
            EXPECT_TRUE(e.message().startsWith(u"Cannot write "_s + path + u": "_s)) << e.message().toStdString();
        }
        EXPECT_EQ(readFileBytes(path), before);
    }
    // The loop already demands that this name is refused; here the exact wording is checked, with
    // the path and the reason.
    try {
        ini.WriteString(u"MAIN"_s, u"Debug=JA"_s, u"x"_s);
    } catch (const IoError &e) {
        EXPECT_EQ(e.message(), u"Cannot write %1: the key name \"Debug=JA\" holds \"=\""_s.arg(path));
    }
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"Debug"_s, u"NEIN"_s), u"NEIN"_s);
}

// What a read finds, by the names as the file spells them: names in other
// letters than ASCII in either encoding and in another case, prefixes that
// are not the name, the first of two sections of one name, lines that are
// neither header nor key.
TEST(IniFile, ReadsTheKeyItsNamesSpell)
{
    // The literal is split after \xDF because the following "e" is a hexadecimal digit and would
    // be read into the escape. K and KEY stand side by side so that "k" must give "kurz" and "KE"
    // nothing. The unclosed header does not end MAIN, as Key behind it still belongs to that
    // section.
    const QByteArray cp1252("[M\xDCLLER-PC]\r\nGr\xF6\xDF" "e=1\r\nK=kurz\r\nKEY=lang\r\n"
                            "\t[ MAIN ] \r\n\x80uro=2\r\n[unclosed\r\n  Key  = a b \r\n;Hidden=3\r\n"
                            "[main]\r\nLater=4\r\n[]\r\nEmpty=5\r\n");
    const QByteArray utf8("\xEF\xBB\xBF[M\xC3\x9CLLER-PC]\r\nGr\xC3\xB6\xC3\x9F" "e=1\r\n[MAIN]\r\nK\xC3\xA4se=6\r\n");
    const struct {
        // A reference to one of the two arrays above, which therefore have to outlive this table.
        const QByteArray &file;
        QString section;
        QString key;
        QString expected;
    } cases[] = {
        {cp1252, u"müller-pc"_s, u"GRÖSSE"_s, u"-"_s}, // "ß" is no "SS" by case alone
        {cp1252, u"müller-pc"_s, u"größe"_s, u"1"_s},
        {cp1252, u"MÜLLER-PC"_s, u"k"_s, u"kurz"_s},
        {cp1252, u"Müller-PC"_s, u"KE"_s, u"-"_s},
        {cp1252, u"MÜLLER"_s, u"K"_s, u"-"_s},
        {cp1252, u"main"_s, u"€URO"_s, u"2"_s},
        {cp1252, u"MAIN"_s, u"key"_s, u"a b"_s},
        {cp1252, u"MAIN"_s, u"Hidden"_s, u"-"_s},
        {cp1252, u"MAIN"_s, u"Later"_s, u"-"_s}, // in the second section of the name
        {cp1252, u""_s, u"empty"_s, u"5"_s},
        {utf8, u"MÜLLER-PC"_s, u"GRÖßE"_s, u"1"_s},
        {utf8, u"main"_s, u"KÄSE"_s, u"6"_s},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ZK4.INI"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section.toStdString() + "/" + c.key.toStdString());
        writeFileBytes(path, c.file);
        // A new object for each case, made after the file is written, so that nothing read from
        // the previous file can answer.
        EXPECT_EQ(TIniFile(path).ReadString(c.section, c.key, u"-"_s), c.expected);
    }
}
