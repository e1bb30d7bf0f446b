/*
 * Fills an order form with known values, builds the supplier documents from it and compares them
 * with stored XML or single XPath values. The fixture owns the form through its harness, sets the
 * program-wide values and a fixed clock, and puts the former back afterwards. A test normally
 * calls blank, then sets the fields it is about, then asks for the order document or builds a
 * validation request. The resulting text goes through the external xmllint program, which must be
 * installed, so that indentation and attribute order do not decide a comparison. Form and
 * program-wide values are shared state, so the order of these steps matters.
 */
#include "OrderDocument.h"
#include "ControlStore.h"
#include "FixedClock.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "TestSupport.h"
#include "ValidationRequest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What xmllint makes of a document: its verdict, its canonical form without
// the blanks between elements, and the values of XPath expressions.
class Lint
{
public:
    // Gives each call a file of its own by counting up, doc1.xml, doc2.xml and so on, so two
    // documents in one comparison never overwrite each other. The static directory lasts until the
    // process ends and QTemporaryDir then removes it.
    static QString write(const QString &xml)
    {
        static int count = 0;
        static QTemporaryDir dir;
        const QString file = dir.filePath(u"doc%1.xml"_s.arg(++count));
        writeFileBytes(file, xml.toUtf8());
        return file;
    }
    // Blocks until xmllint ends and returns its standard output. Any text on standard error is a
    // test failure by itself, even where the exit code is 0 and the caller ignores it.
    static QString run(const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess lint;
        lint.start(u"xmllint"_s, arguments);
        // Also reached when the program cannot be started. exitCode is then left as the caller set
        // it, and the returned sentence appears as the actual value in the failed comparison.
        if (!lint.waitForFinished(waitCeilingMs()))
            return u"xmllint did not end"_s;
        if (exitCode)
            *exitCode = lint.exitCode();
        const QByteArray errors = lint.readAllStandardError();
        if (!errors.isEmpty())
            ADD_FAILURE() << "xmllint: " << errors.toStdString();
        return QString::fromUtf8(lint.readAllStandardOutput());
    }
    static bool wellFormed(const QString &xml)
    {
        // The start value is not 0, so a run that never ended counts as not well-formed.
        int code = -1;
        run({ u"--noout"_s, write(xml) }, &code);
        return code == 0;
    }
    // The time stamp masked: it is checked on its own.
    static QString canonical(const QString &xml)
    {
        // Matches the raw text, with exactly this attribute and double quotes. The two groups keep
        // the tags, so only the text between them becomes MASKED and a missing element still shows
        // up as a difference.
        static const QRegularExpression stamp(u"(<dateTime step=\"CREATE\">)[^<]*(</dateTime>)"_s);
        QString masked = xml;
        masked.replace(stamp, u"\\1MASKED\\2"_s);
        // Dropping the blank nodes lets the stored files be indented for reading, and the
        // canonical form evens out attribute order and quoting. It also drops the XML declaration,
        // which is why the tests check that on the unprocessed text.
        return run({ u"--noblanks"_s, u"--c14n"_s, write(masked) });
    }
    static QString xpath(const QString &xml, const QString &expression)
    {
        // the value and one line end
        QString value = run({ u"--xpath"_s, expression, write(xml) });
        // One line end is cut and nothing else, because blanks at either end of a value are part
        // of what the tests compare. A general trim would hide them.
        if (value.endsWith(u'\n'))
            value.chop(1);
        return value;
    }
};

// The program-wide values the document reads, put back at the end.
struct Settings
{
    Settings()
    {
        Init::ConfigName = u"NORVA"_s;
        Init::ActiveSupplier = u"NORVA"_s;
        Init::BuildDate = u"01.12.2026"_s;
        Init::NewThickness = 1;
    }
    ~Settings()
    {
        Init::ConfigName = config;
        Init::ActiveSupplier = supplier;
        Init::BuildDate = build;
        Init::NewThickness = thickness;
    }
    // Member initialisers run before the constructor's body, so these hold the values from before
    // the test, although they stand below the assignments. Moving the reads into the body after
    // the assignments would save the test values instead.
    QString config = Init::ConfigName, supplier = Init::ActiveSupplier, build = Init::BuildDate;
    int thickness = Init::NewThickness;
};

class OrderDocumentTest : public ::testing::Test
{
public:
    // The body runs after the members are built, so the harness is ready here. The section has the
    // same name that Settings gives to the configuration and the active supplier.
    OrderDocumentTest() { h.setIni(u"NORVA"_s, u"Kundennr"_s, u"4711"_s); }

    ControlStore &c() { return h.c(); }
    // Choice texts are looked up by key, so a case enters the wording the form itself uses and
    // does not depend on one spelling.
    QString tr(const char16_t *key) { return h.tr(QString::fromUtf16(key)); }
    // Takes plain char16_t names to keep the tables short. The pairs are applied in the order
    // given, on top of whatever the form already holds, so this never clears a field.
    void set(std::initializer_list<std::pair<const char16_t *, QString>> texts)
    {
        for (const auto &[name, text] : texts)
            c().setText(QString::fromUtf16(name), text);
    }
    // Every read field of both lenses, the order's header and the frame
    // page emptied, so that a case sets only what it shows.
    void blank()
    {
        for (const QString &s : { u"R"_s, u"L"_s }) {
            c().setChecked(s + u"Ausgleich"_s, false);
            c().setIndex(s + u"P1_Code"_s, 0);
            for (const QString &stem : { u"GlasC"_s, u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s,
                     u"P1_Wert"_s, u"P1_Achse"_s, u"P2_Wert"_s, u"P2_Achse"_s, u"Farbcode"_s, u"ZuC1"_s, u"ZuC2"_s,
                     u"ZuC3"_s, u"ZuC4"_s, u"ZuC5"_s, u"ZuC6"_s, u"Durchm"_s, u"ThickType"_s, u"ThickValue"_s,
                     u"Randdicke"_s, u"Mittendick"_s, u"Kurve"_s, u"Durchm2"_s })
                c().setText(s + stem, QString());
            // The numbers are tried one after the other and the form is asked before a sheet is
            // hidden, so a number without a sheet is passed over. Side L and tab 11 give
            // IndPCL_TS11, the sheet the validation test shows again.
            for (int tab = 1; tab <= 17; ++tab) {
                const QString sheet = u"IndPC%1_TS%2"_s.arg(s).arg(tab);
                if (c().has(sheet))
                    c().setVisible(sheet, false);
            }
            c().setText(u"FRPD_"_s + s, QString());
            c().setText(u"FRH_"_s + s, QString());
            for (int hole = 1; hole <= 6; ++hole) {
                for (const QString &field : { u"X"_s, u"Y"_s, u"DM"_s, u"X1"_s, u"Y1"_s })
                    c().setText(u"DP%1_%2_%3"_s.arg(hole).arg(s, field), u"0.00"_s);
            }
        }
        c().setChecked(u"EdgingPolish"_s, false);
        for (const QString &name : { u"Bemerkung"_s, u"TANCode"_s, u"AbwLieferung"_s, u"Kommnr"_s, u"kommtext"_s,
                 u"FrameMaterial"_s, u"SizeCorr"_s, u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"EdgingType"_s, u"BevelType"_s,
                 u"EdgingPosType"_s, u"EdgingPosTypeValue"_s, u"GrooveDepth"_s, u"GrooveWidth"_s, u"EdgingChamfer"_s })
            c().setText(name, QString());
        // The order number is the one header field that keeps a value. The validation request
        // falls back on it when the commission number is empty.
        c().setText(u"Auftnr"_s, u"1042"_s);
        // These three live in the state and not in controls, so clearing the texts above does not
        // reach them. Init::NewThickness is not reset here; a test that changes it has to set it
        // again itself.
        h.state().CurrentOmaRecord.clear();
        h.state().CurrentShape128.clear();
        h.state().IsKomplettbrille = false;
    }
    // Builds the document anew from the form as it stands at the call, so it must come after the
    // fields are set.
    QString document() { return h.entry->document().GetOrderXML(); }

    // The order of these members counts. The program-wide values are set before the harness is
    // built, and since members are destroyed in reverse, they are restored after it is gone.
    Settings settings;
    OrderEntryHarness h;
    // Appears in the documents as 2026-03-04T05:06:07.0Z, which lets tests compare the stamp as
    // plain text.
    FixedClock clock { QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)) };
};

struct GoldenCase
{
    // A file name below b2brezod in the test data, also used as the trace label when a case fails.
    const char *golden;
    // Runs on a blanked form, so it lists only what differs from that. It gets the fixture as an
    // argument because the table's lambdas capture nothing.
    std::function<void(OrderDocumentTest &)> fill;
};

} // namespace

// Each form state gives its hand-written document; xmllint accepts every one.
TEST_F(OrderDocumentTest, FormStatesGiveTheirDocuments)
{
    const GoldenCase cases[] = {
        { "order-no-lens-no-shape.xml", [](OrderDocumentTest &) {} },
        { "order-two-lenses.xml",
            [](OrderDocumentTest &t) {
                t.c().setChecked(u"RAusgleich"_s, true);
                t.set(
                    { { u"Bemerkung", u"Bitte eilig"_s }, { u"Kommnr", u"K-7"_s }, { u"kommtext", u"Frau Müller"_s } });
                // The two lenses cover opposite cases. Here the first prism is 0 although it has a
                // base and the second is 1,5, while the left lens has 0,75 first and 0 second. The
                // colour has a code in brackets here and none on the left. The thickness value 1,2
                // differs from the 9 in the two older fields, so taking one for the other would
                // show.
                t.set({ { u"RGlasC", u"R12345"_s }, { u"RSphaere", u"-2,5"_s }, { u"RZylinder", u"-0,75"_s },
                    { u"RAchse", u"90"_s }, { u"RAddition", u"2"_s }, { u"RP1_Wert", u"0"_s },
                    { u"RP1_Achse", t.tr(u"INPUT_CB0802") }, { u"RP2_Wert", u"1,5"_s },
                    { u"RP2_Achse", t.tr(u"INPUT_CB0801") }, { u"RFarbcode", u"Braun 80% [B12]"_s },
                    { u"RZuC2", u"HC"_s }, { u"RZuC5", u"AR"_s }, { u"FRPD_R", u"32,5"_s }, { u"FRH_R", u"22"_s },
                    { u"RDurchm", u"6570"_s }, { u"RThickType", t.tr(u"INPUT_LBL009") }, { u"RThickValue", u"1,2"_s },
                    { u"RRanddicke", u"9"_s }, { u"RMittendick", u"9"_s }, { u"RKurve", u"4"_s } });
                t.set({ { u"LGlasC", u"L54321"_s }, { u"LSphaere", u"-12,25"_s }, { u"LZylinder", u"0,00"_s },
                    { u"LAchse", u"45"_s }, { u"LP1_Wert", u"0,75"_s }, { u"LP1_Achse", t.tr(u"INPUT_CB0801") },
                    { u"LP2_Wert", u"0"_s }, { u"LFarbcode", u"Grau"_s }, { u"LZuC1", u"X1"_s },
                    { u"FRH_L", u"21,5"_s }, { u"LDurchm", u"70"_s }, { u"LThickValue", u"1,2"_s },
                    { u"LRanddicke", u"1,2"_s }, { u"LKurve", u"0"_s } });
            } },
        { "order-drilled-complete-frame.xml",
            [](OrderDocumentTest &t) {
                // Holds for this case because the loop sets 1 before it calls fill. The next case
                // gets 1 again and has to choose 0 for itself.
                Init::NewThickness = 0;
                // Index 0 is the prism mode, so with 1 the first pair of value and axis is read in
                // the other mode. That is why the axis is the number 45 here and not one of the
                // base texts.
                t.c().setIndex(u"RP1_Code"_s, 1);
                t.c().setChecked(u"EdgingPolish"_s, true);
                t.h.state().CurrentOmaRecord = u"SHAPE-STORAGE-TEXT"_s;
                t.h.state().IsKomplettbrille = true;
                // Mixes in input that is not tidy: a remark of blanks, a cylinder that is no
                // number, a diameter with a blank at its end and thickness fields of which one is
                // 0.
                t.set({ { u"Bemerkung", u"  "_s }, { u"RGlasC", u"R12345"_s }, { u"RSphaere", u"0"_s },
                    { u"RZylinder", u"abc"_s }, { u"RAddition", u"0"_s }, { u"RP1_Wert", u"2"_s },
                    { u"RP1_Achse", u"45"_s }, { u"RP2_Wert", u"1,5"_s }, { u"RFarbcode", u"Grau"_s },
                    { u"FRPD_R", u"31"_s }, { u"FRH_R", u"20"_s }, { u"RDurchm", u"70 "_s },
                    { u"RThickType", t.tr(u"INPUT_LBL009") }, { u"RThickValue", u"5"_s }, { u"RRanddicke", u"0"_s },
                    { u"RMittendick", u"3,5"_s } });
                // Hole 1 is filled on the right and hole 3 on the left, so there are unused holes
                // before and after a used one. Some values carry blanks or trailing zeros.
                t.set({ { u"FrameMaterial", t.tr(u"INPUT_CB0101") }, { u"SizeCorr", u"0,5"_s }, { u"Edit1", u"50,2"_s },
                    { u"Edit2", u"30"_s }, { u"Edit3", u"18,5"_s }, { u"DP1_R_X", u"12,5"_s },
                    { u"DP1_R_Y", u" -3,1 "_s }, { u"DP1_R_DM", u"2,2"_s }, { u"DP1_R_X1", u"14,00"_s },
                    { u"DP1_R_Y1", u"-3"_s }, { u"DP3_L_X", u"-10"_s }, { u"DP3_L_Y", u"2"_s },
                    { u"DP3_L_DM", u"1,8"_s }, { u"DP3_L_X1", u"0"_s }, { u"DP3_L_Y1", u"5"_s },
                    { u"EdgingType", t.tr(u"INPUT_CB0201") }, { u"BevelType", t.tr(u"INPUT_CB0402") },
                    { u"EdgingPosType", t.tr(u"INPUT_CB0501") }, { u"EdgingPosTypeValue", t.tr(u"INPUT_CB0603") },
                    { u"GrooveDepth", u"1"_s }, { u"EdgingChamfer", u" "_s + t.tr(u"INPUT_CB0302") } });
            } },
        { "order-nylor-trace-failed.xml",
            [](OrderDocumentTest &t) {
                Init::NewThickness = 0;
                // The record holds an error message in the very field that held the shape text in
                // the case before, so the text itself has to tell the two apart.
                t.h.state().CurrentOmaRecord = u"Tracefunction stopped with error -1!"_s;
                // Only the left lens has a code. The bevel and chamfer texts are written out and
                // not looked up by key, and several numbers have a sign or surrounding blanks.
                t.set({ { u"Kommnr", u"K-8"_s }, { u"kommtext", u"Herr Öztürk"_s }, { u"LGlasC", u"L1"_s },
                    { u"LSphaere", u"+1"_s }, { u"LRanddicke", u"1,2"_s }, { u"LMittendick", u"3"_s },
                    { u"FrameMaterial", t.tr(u"INPUT_CB0103") }, { u"EdgingType", t.tr(u"INPUT_CB0202") },
                    { u"BevelType", u"Spitzfacette"_s }, { u"EdgingPosTypeValue", u" 0 "_s },
                    { u"GrooveDepth", u" 0,6 "_s }, { u"EdgingChamfer", u"unbekannt"_s } });
            } },
    };
    for (const GoldenCase &g : cases) {
        SCOPED_TRACE(g.golden);
        // The cases share one fixture, so what an earlier one typed must go first. Blank, then the
        // thickness default, then fill: any other order would undo what the case sets.
        blank();
        Init::NewThickness = 1;
        g.fill(*this);
        const QString xml = document();
        EXPECT_TRUE(Lint::wellFormed(xml)) << xml.toStdString();
        const QString golden = QString::fromUtf8(readFileBytes(testDataPath(u"b2brezod/"_s + QLatin1String(g.golden))));
        // Without a readable stored file the comparison below would mean nothing. A failed ASSERT
        // leaves the whole test, so the remaining cases are not run.
        ASSERT_TRUE(Lint::wellFormed(golden));
        EXPECT_EQ(Lint::canonical(xml).toStdString(), Lint::canonical(golden).toStdString());
        // Checked on the raw text, since the canonical forms compared above no longer contain the
        // declaration.
        EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s));
    }
}

// The values whose leading blanks matter, read back by xmllint.
TEST_F(OrderDocumentTest, FixedValuesKeepTheirLeadingBlanks)
{
    blank();
    set({ { u"RGlasC", u"R1"_s }, { u"RSphaere", u"-2,5"_s }, { u"RAddition", u"0,75"_s },
        { u"RZylinder", u"-12,25"_s }, { u"RP2_Wert", u"1,5"_s }, { u"FRPD_R", u""_s },
        { u"kommtext", u" Frau  Meier "_s } });
    const QString xml = document();
    const struct
    {
        // string() takes the first node it finds, so most paths can omit the side: the right lens
        // alone is filled. The count of 1 confirms that the empty first prism adds no element and
        // that 1.50 belongs to the second.
        QString path;
        // The numbers fill six characters with two decimals: -2,5 becomes -2.50 and gets one
        // blank, 0,75 gets two, and -12,25 fills the width. An empty centre distance gives 0.00
        // with two blanks, while the name keeps its blanks as typed.
        QString value;
    } checks[] = {
        { u"string(//lens[@side='RIGHT']/rxData/sphere)"_s, u" -2.50"_s },
        { u"string(//lens/rxData/addition)"_s, u"  0.75"_s },
        { u"string(//lens/rxData/cylinder/power)"_s, u"-12.25"_s },
        { u"string(//lens/rxData/prism/power)"_s, u"  1.50"_s },
        { u"string(//lens/centration/monocularCentrationDistance)"_s, u"  0.00"_s },
        { u"string(//patient/name)"_s, u" Frau  Meier "_s },
        { u"string(//header/timeStamps/dateTime)"_s, u"2026-03-04T05:06:07.0Z"_s },
        { u"count(//lens/rxData/prism)"_s, u"1"_s },
    };
    for (const auto &check : checks)
        EXPECT_EQ(Lint::xpath(xml, check.path).toStdString(), check.value.toStdString()) << check.path.toStdString();
}

// Two calls differ only in the time stamp, and neither changes the form.
TEST_F(OrderDocumentTest, TwoCallsDifferOnlyInTheTimeStampAndChangeNothing)
{
    blank();
    set({ { u"RGlasC", u"R1"_s }, { u"RSphaere", u"1"_s } });
    // Both texts are non-empty on purpose, as a call that cleared them would otherwise go
    // unnoticed.
    h.state().CurrentOmaRecord = u"SHAPE"_s;
    h.state().CurrentShape128 = u"128"_s;
    // The snapshot covers the text of each control by name, not whether it is checked or visible.
    QHash<QString, QString> before;
    for (const QString &name : c().names())
        before.insert(name, c().text(name));
    const QString first = document();
    clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    const QString second = document();
    // Needed beside the comparison below, which would also pass if the stamp ignored the clock and
    // both documents were the same.
    EXPECT_NE(first, second);
    QString masked = second;
    // Replaces each occurrence of the second stamp by the first, so after this any remaining
    // difference is one outside the time stamp.
    masked.replace(u"2026-12-31T23:59:58.0Z"_s, u"2026-03-04T05:06:07.0Z"_s);
    EXPECT_EQ(first, masked);
    for (const QString &name : c().names())
        EXPECT_EQ(c().text(name), before.value(name)) << name.toStdString();
    EXPECT_EQ(h.state().CurrentOmaRecord, u"SHAPE"_s);
    EXPECT_EQ(h.state().CurrentShape128, u"128"_s);
}

// Whatever the operator types, the document is well-formed; the characters
// XML does not allow are left out, everything else comes back as typed.
TEST_F(OrderDocumentTest, AnyTypedTextGivesAWellFormedDocument)
{
    // The markup characters stand at the very end, so a text cut short would be noticed as well as
    // one wrongly escaped.
    const QString longText = QString(10 * 1024, u'x') + u"<&>"_s;
    const struct
    {
        const char *what;
        // The literals are split because a hexadecimal escape takes in all hex digits that follow:
        // \x01 directly before b would be read as one character.
        QString typed;
        // Differs from the typed text only by what was dropped. Of the control characters 0x01 and
        // 0x1B go, while 0x7F and the tab stay; the lone surrogate, U+FFFE and U+FFFF go, while
        // the valid surrogate pair of U+1F600 stays.
        QString read;
    } cases[] = {
        { "markup", u"<a href=\"x\">&amp; ' \"</a>"_s, u"<a href=\"x\">&amp; ' \"</a>"_s },
        { "control characters",
            u"a\x01"
            "b\x1b"
            "c\x7f"
            "d\td"_s,
            u"ab"
            "c\x7f"
            "d\td"_s },
        { "outside Windows-1252", u"\u0142\u2713\U0001F600\u4E2D"_s, u"\u0142\u2713\U0001F600\u4E2D"_s },
        { "a lone surrogate and non-characters", QString(QChar(0xD800)) + u"a\uFFFEb\uFFFF"_s, u"ab"_s },
        { "10 kB", longText, longText },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        blank();
        h.state().CurrentOmaRecord = t.typed;
        for (const QString &name :
            { u"Bemerkung"_s, u"kommtext"_s, u"RGlasC"_s, u"RAchse"_s, u"Edit1"_s, u"EdgingChamfer"_s, u"DP1_R_X"_s })
            c().setText(name, t.typed);
        // The typed axis is read back as the base of the cylinder, so the lens needs a cylinder
        // power too.
        c().setText(u"RZylinder"_s, u"1"_s);
        c().setText(u"FrameMaterial"_s, tr(u"INPUT_CB0101"));
        const QString xml = document();
        ASSERT_TRUE(Lint::wellFormed(xml));
        // Three of the fields are read back exactly: the remark, the axis and the shape record.
        // The others take part through the check for well-formedness.
        EXPECT_EQ(Lint::xpath(xml, u"string(//item/remark)"_s).toStdString(), t.read.toStdString());
        EXPECT_EQ(Lint::xpath(xml, u"string(//lens/rxData/cylinder/base)"_s).toStdString(), t.read.toStdString());
        EXPECT_EQ(Lint::xpath(xml, u"string(//tracerData/binaries)"_s).toStdString(), t.read.toStdString());
    }
}

// The validation's request of a left lens whose parameter tab is shown, by
// its own rules: values with point as typed, the TAN in the remark, the
// delivery address, the order number for an empty commission number and
// the catalogue's version from its header.
TEST_F(OrderDocumentTest, TheValidationRequestFollowsItsOwnRules)
{
    // A header row is one pair of name and value. Both rows are in the catalogue before the
    // request is built.
    OrderEntryCatalogue::insert(
        *h.catalogue.lens, u"HEAD"_s, { { u"FELDNAME"_s, u"version"_s }, { u"FELDWERT"_s, u"6.2"_s } });
    OrderEntryCatalogue::insert(
        *h.catalogue.lens, u"HEAD"_s, { { u"FELDNAME"_s, u"Valid-from"_s }, { u"FELDWERT"_s, u"01.10.2026"_s } });
    blank();
    c().setIndex(u"LP1_Code"_s, 1);
    // Must follow blank, which hides all the sheets. The fields ending in 11 belong to this tab;
    // the right side gets 99 in two of them while its own tab stays hidden, so a value taken from
    // the wrong side would stand out.
    c().setVisible(u"IndPCL_TS11"_s, true);
    set({ { u"TANCode", u"T1"_s }, { u"Bemerkung", u"Bitte eilig"_s }, { u"AbwLieferung", u"Filiale 2"_s },
        { u"kommtext", u"Frau Müller"_s } });
    set({ { u"LGlasC", u"L54321"_s }, { u"LSphaere", u"-2,5"_s }, { u"LZylinder", u"-0,75"_s }, { u"LAchse", u"90"_s },
        { u"LAddition", u"0"_s }, { u"LP1_Wert", u"2,5"_s }, { u"LP1_Achse", u"45"_s },
        { u"LFarbcode", u"Braun [B12]"_s }, { u"LZuC2", u"HC"_s }, { u"LZuC5", u"AR"_s }, { u"FRPD_L", u"32,5"_s },
        { u"FRH_L", u"22"_s }, { u"LDurchm", u"70"_s }, { u"LDurchm2", u"6570"_s },
        { u"LThickType", tr(u"INPUT_LBL009") }, { u"LThickValue", u"1,5"_s }, { u"LKurve", u"0"_s },
        { u"LNaehe11", u"40"_s }, { u"LHSA11", u"13"_s }, { u"LPD11", u"31,5"_s }, { u"LMitte11", u"2,5"_s },
        { u"LH11", u"18"_s }, { u"LInklination11", u"8,5"_s }, { u"LWrap11", u"5"_s }, { u"RNaehe11", u"99"_s },
        { u"RInklination11", u"99"_s } });
    const QString xml = ValidationRequest(*h.entry).build();
    // Unlike the order document, the request has no XML declaration. The canonical comparison
    // could not show that.
    EXPECT_FALSE(xml.startsWith(u"<?xml"_s));
    const QString golden = QString::fromUtf8(readFileBytes(testDataPath(u"b2brezod/validation-left-lens.xml"_s)));
    EXPECT_EQ(Lint::canonical(xml).toStdString(), Lint::canonical(golden).toStdString());

    // the edge cases read back one by one, each on the state before it
    const struct
    {
        const char *what;
        // Changes the form and leaves it changed for the cases after it, so moving or removing an
        // entry can alter what later ones see.
        std::function<void()> fill;
        QString path;
        // Blanks around the colour are gone, and an empty TAN with an empty remark still gives the
        // text TAN=; and not an empty remark.
        QString value;
    } cases[] = {
        { "a colour without brackets",
            [&] {
                set({ { u"LFarbcode", u" Grau "_s } });
            },
            u"string(//lens/coating[@coatingType='COLOR']/commercialCode)"_s, u"Grau"_s },
        { "TAN and remark empty",
            [&] {
                set({ { u"TANCode", {} }, { u"Bemerkung", {} } });
            },
            u"string(//item/remark)"_s, u"TAN=;"_s },
        { "no delivery address",
            [&] {
                set({ { u"AbwLieferung", {} } });
            },
            u"count(//parties)"_s, u"0"_s },
        { "the commission number",
            [&] {
                set({ { u"Kommnr", u"K-7"_s } });
            },
            u"string(//referenceNo)"_s, u"K-7"_s },
        { "the older thickness fields",
            [&] {
                // Stays 0 for the later cases. The typed thickness is still 1,5 from above, so 3.5
                // can only come from the centre field; the edge field is 0.
                Init::NewThickness = 0;
                set({ { u"LRanddicke", u"0"_s }, { u"LMittendick", u"3,5"_s } });
            },
            u"string(//lens/geometry/thickness[@reference='CENTER'])"_s, u"3.5"_s },
        { "prism mode with both values 0",
            [&] {
                // Counts cannot be negative, so a sum of 0 means that neither a prism nor a
                // decentration was written.
                c().setIndex(u"LP1_Code"_s, 0);
                set({ { u"LP1_Wert", u"0"_s }, { u"LP2_Wert", u"0,00"_s } });
            },
            u"count(//lens/rxData/prism) + count(//decentration)"_s, u"0"_s },
        { "a prism's base as typed",
            [&] {
                // Relies on the first value still being 0 from the case before. The second prism
                // is therefore the first one in the document, and its base is the text of the
                // form, not a converted number.
                c().setIndex(u"LP1_Code"_s, 0);
                set({ { u"LP2_Wert", u"1,5"_s }, { u"LP2_Achse", tr(u"INPUT_CB0801") } });
            },
            u"string(//lens/rxData/prism/base)"_s, tr(u"INPUT_CB0801") },
        { "no lens code and no tab",
            [&] {
                set({ { u"LGlasC", {} } });
                // Now both sides are without a lens, as the right one was never filled, and the
                // pair still has two child elements.
                c().setVisible(u"IndPCL_TS11"_s, false);
            },
            u"count(//pair/*)"_s, u"2"_s },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        t.fill();
        const QString changed = ValidationRequest(*h.entry).build();
        // Ends the test at the first broken document, since the cases after it build on the same
        // form.
        ASSERT_TRUE(Lint::wellFormed(changed));
        EXPECT_EQ(Lint::xpath(changed, t.path).toStdString(), t.value.toStdString());
    }
}
