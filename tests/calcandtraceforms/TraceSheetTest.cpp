/*
 * Checks the sheet that the control sends for conversion to PDF and the answer it keeps. SetUp
 * starts from a running simulated service, writes an install.ini with its address entries and a
 * login, points the environment at it and then creates the control. A test puts a record, usually
 * calls DrawShape so that the box is measured, and calls PDFShape; lastSheet decodes the
 * PostScript from the captured request, and the PDF property holds the content of the answer.
 * Sheet coordinates are hundredths of a millimetre about a middle of 10000.
 */
#include "Controls.h"
#include "ErrorInfo.h"
#include "FixedClock.h"
#include "RadiusBytes.h"
#include "ShapeSheet.h"
#include "ShapeStorage.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

constexpr DispId TracerBinaryId = 228, BoxingDBLId = 231, ZoomId = 232, RShowId = 236, LShowId = 237,
                 ROrderId = 242, DrawShapeId = 248, FlipId = 252, PDFShapeId = 254, PDFId = 256;

QString roundRecord(double rightRadius, double leftRadius)
{
    const auto side = [](char s, double r) {
        // A circle of 72 equal radii has points at 0, 90, 180 and 270 degrees, so its box is
        // exactly twice the radius. The left side comes last and sets the box: a radius of 21
        // gives 42 by 42.
        const std::vector<double> radii(72, r);
        return "TRCFMT=3;72;E;" + QByteArray(1, s) + ";F\rR=" + EncodeDifferentialData(radii) + "\r";
    };
    return QString::fromLatin1(ScrambleToHex(side('R', rightRadius) + side('L', leftRadius)));
}

class TraceSheet : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        writeFileBytes(programDir.filePath(u"install.ini"_s),
                       "[Install]\r\n" + sim.installIniEntries() +
                           "TracePdfManufacturer=TRC\r\nTracePdfCustomerId=4711\r\nTracePdfPassword=pdf-geheim\r\n");
        // The variable is set before the control is created, so the directory is in place whenever
        // the control looks for it.
        qputenv("ZK4_PROGRAM_DIR", programDir.path().toLocal8Bit());
        control = new TQVTraceControl(moduleInfo().classes[0]);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process; left set, it would point later tests at a
        // temporary directory that is already gone.
        qunsetenv("ZK4_PROGRAM_DIR");
        control->primaryDispatch()->Release();
    }
    HRESULT put(DispId id, const QVariant &v)
    {
        QVariantList a{v};
        return control->Invoke(id, 0, PropertyPut, a, nullptr);
    }
    QVariant get(DispId id)
    {
        QVariantList a;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    }
    HRESULT call(DispId id, QVariantList args = {}) { return control->Invoke(id, 0, Method, args, nullptr); }
    // Two of the texts contain parentheses on purpose, because these delimit strings in PostScript
    // and have to be escaped there.
    HRESULT pdfShape() { return call(PDFShapeId, {u"Formblatt"_s, u"K 4711 (Kunde)"_s, u"Vollrand (Metall)"_s}); }
    QByteArray lastSheet()
    {
        const QList<SimRequest> calls = sim.soapRequests(u"PStoPDF"_s);
        EXPECT_FALSE(calls.isEmpty());
        // A missing request is already recorded as a failure, so an empty sheet is returned
        // instead of reading the last entry of an empty list.
        return calls.isEmpty() ? QByteArray() : QByteArray::fromBase64(calls.last().param(u"PS"_s).toLatin1());
    }

    SupplierSim sim;
    QTemporaryDir programDir;
    TQVTraceControl *control = nullptr;
    // The sheet prints the current time, so the clock is held still to make that text predictable.
    FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5))};
};

} // namespace

TEST_F(TraceSheet, TheSheetOfTheDrawnRecordIsConvertedWithTheControlsOwnLogin)
{
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, roundRecord(22, 21));
    put(RShowId, 1);
    put(LShowId, 1);
    put(ZoomId, 3.0);
    put(ROrderId, u"70 mm"_s);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><status>0</status><content>JVBERi0xLjQK</content></PDFResult>"_s);
    ASSERT_EQ(pdfShape(), S_OK) << takeErrorInfo().toStdString();
    // The property returns the content as it arrived, still in Base64.
    EXPECT_EQ(get(PDFId), QVariant(u"JVBERi0xLjQK"_s));
    const QList<SimRequest> calls = sim.soapRequests(u"PStoPDF"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"TRC"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"pdf-geheim"_s);
    const QByteArray sheet = lastSheet();
    // what was sent is the sheet of the control's state, as the encoder frames it
    EXPECT_EQ(sheet, ShapeSheetToPostScript(control->sheetInput(u"Formblatt"_s, u"K 4711 (Kunde)"_s,
                                                                u"Vollrand (Metall)"_s)) +
                         "\r\n");
    EXPECT_TRUE(sheet.contains("(Seite R     70 mm) show"));
    // No order was put for the left side, and the sheet then shows 99 mm.
    EXPECT_TRUE(sheet.contains("(Seite L     99 mm) show"));
    // The umlaut travels as an octal escape, which keeps the PostScript text within plain ASCII.
    EXPECT_TRUE(sheet.contains("(Boxing              : Breite: 42.00 mm   H\\224he: 42.00 mm   Steg: 18.00 mm) show"));
    EXPECT_TRUE(sheet.contains("(Fassungstyp         : Vollrand \\(Metall\\)) show"));
    // the 361 points of the right side: a circle of 22 mm about the box centre at 13000
    // (the box is that of the last side, the left circle of 21 mm)
    const ShapeSheetInput in = control->sheetInput({}, {}, {});
    // One point per degree plus the first one again, which closes the outline. The 72 radii of the
    // record are thus filled up to 360, and index 90 is the point at 90 degrees.
    ASSERT_EQ(in.right.shape.size(), 361u);
    EXPECT_EQ(in.right.shape[360], in.right.shape[0]);
    EXPECT_NEAR(in.right.shape[90].Radius, 22, 0.01);
    EXPECT_EQ(in.right.shape[90].Angle, 90);
    // The box centre is 10000 + (21 + 9) * 100 = 13000. The point at angle 0 is drawn to the left
    // of it, by 22 mm or 2200 units.
    EXPECT_TRUE(sheet.contains("    10800     11000 moveto")) << "13000 - 2200";

    // a fault keeps the earlier PDF; an answer without content empties it; no XML fails
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, u"fault Wandler gestört"_s);
    EXPECT_EQ(pdfShape(), E_FAIL);
    // The error text may be shown to a user, so the password from the request must not appear in
    // it.
    EXPECT_FALSE(takeErrorInfo().contains(u"pdf-geheim"_s));
    EXPECT_EQ(get(PDFId), QVariant(u"JVBERi0xLjQK"_s));
    // An empty behaviour lifts the fault, and the prepared answers count again.
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, QString());
    sim.setAnswer(u"PStoPDF"_s, u"not xml <"_s);
    EXPECT_EQ(pdfShape(), E_FAIL);
    EXPECT_EQ(get(PDFId), QVariant(u"JVBERi0xLjQK"_s));
    // A status of 1 is not taken as a failure: the call succeeds and the missing content replaces
    // the earlier PDF with an empty text.
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><status>1</status></PDFResult>"_s);
    EXPECT_EQ(pdfShape(), S_OK);
    EXPECT_EQ(get(PDFId), QVariant(QString()));
}

TEST_F(TraceSheet, BeforeDrawingTheBoxIsEmptyAndAnEmptyRecordIsStillSent)
{
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><content>QUJD</content></PDFResult>"_s);
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, roundRecord(22, 21));
    // Setting the record does not measure it; that happens in DrawShape. Without it the sheet has
    // a box of zero size, while the bridge, given by the caller, is printed as 18.00.
    ASSERT_EQ(pdfShape(), S_OK) << takeErrorInfo().toStdString();
    QByteArray sheet = lastSheet();
    EXPECT_TRUE(sheet.contains("(Boxing              : Breite: 0.00 mm   H\\224he: 0.00 mm   Steg: 18.00 mm) show"));
    EXPECT_TRUE(sheet.contains("     5000 0 rlineto") == false);
    EXPECT_TRUE(sheet.contains("        0 0 rlineto"));

    put(TracerBinaryId, QString());
    ASSERT_EQ(pdfShape(), S_OK);
    // An empty record produces a bare page end instead of an error, and the service is still
    // called, hence two requests in all.
    EXPECT_EQ(lastSheet(), "showpage\n\r\r\n");
    EXPECT_EQ(sim.soapRequests(u"PStoPDF"_s).size(), 2);
}

TEST_F(TraceSheet, FlipSidesExchangesTheLabelsAndMirrorsTheSheet)
{
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, roundRecord(22, 21));
    put(RShowId, 1);
    put(LShowId, 1);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><content>QUJD</content></PDFResult>"_s);
    ASSERT_EQ(pdfShape(), S_OK);
    const QByteArray plain = lastSheet();
    // There is no second DrawShape: the sheet takes the flip from the control's state at the
    // moment of the call.
    put(FlipId, 1);
    ASSERT_EQ(pdfShape(), S_OK);
    const QByteArray flipped = lastSheet();
    EXPECT_TRUE(plain.contains("18000 13500 moveto\n\r(R) show"));
    EXPECT_TRUE(flipped.contains("2000 13500 moveto\n\r(R) show"));
    EXPECT_TRUE(flipped.contains("18000 13500 moveto\n\r(L) show"));
    // the right box (A = 42, DBL = 18: centre 13000) moves to 7000
    EXPECT_TRUE(plain.contains("    10900      8900 moveto"));
    EXPECT_TRUE(flipped.contains("     4900      8900 moveto"));
    EXPECT_TRUE(plain.contains("    10800     11000 moveto")) << "the right shape's first point, 13000 - 2200";
    EXPECT_TRUE(flipped.contains("     9200     11000 moveto")) << "mirrored: 7000 + 2200";
}

TEST_F(TraceSheet, TheStandInsRealPdfReadsBackWithPdftotext)
{
    put(BoxingDBLId, 18.0);
    put(TracerBinaryId, roundRecord(22, 21));
    put(RShowId, 1);
    put(LShowId, 1);
    ASSERT_EQ(call(DrawShapeId), S_OK);
    // With this behaviour the simulated service really converts the sheet, so faulty PostScript
    // would be noticed here and not just a differing text.
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, u"ps2pdf"_s);
    ASSERT_EQ(pdfShape(), S_OK) << takeErrorInfo().toStdString();
    const QByteArray pdf = QByteArray::fromBase64(get(PDFId).toString().toLatin1());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString pdfFile = artifactPath(u"trace-shape-sheet.pdf"_s);
    writeFileBytes(pdfFile, pdf);
    QProcess text;
    // The dash sends the text to standard output. The pdftotext program has to be installed; if it
    // cannot be started, waitForFinished returns false and the test fails.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdfFile, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    ASSERT_EQ(text.exitCode(), 0);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {u"Formblatt"_s, u"07.03.2026 09:05"_s, u"Vollrand (Metall)"_s, u"K 4711 (Kunde)"_s,
                                    u"Created by Quarvex 3 TQVTrace ActiveX"_s})
        EXPECT_TRUE(content.contains(expected)) << expected.toStdString() << "\n" << content.toStdString();
}
