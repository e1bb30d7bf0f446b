/*
 * Clicks the calculation page's PDF and 3D buttons on the order entry harness and follows the
 * files they produce. A simulated supplier answers the conversion calls, the page writes the
 * decoded answer into a private folder below TEMP, and a small script in place of xdg-open records
 * what is opened. The tests check the login and content sent, the folder's permissions, and that
 * bad answers or an unwritable folder open nothing. The fixture redirects PATH, TEMP, the program
 * folder and the SOAP transport for the whole process and puts them back in TearDown.
 */
#include "CalcControls.h"
#include "CalcResultFixture.h"
#include "CalculationPage.h"
#include "FixedClock.h"
#include "OrderDocument.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "SoapTransport.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The calculation page on the harness with a supplier stand-in as the
// default calculation host, TEMP in a folder of the test and an xdg-open
// that records what it is asked to open.
class CalculationSheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        m_programDir = Init::ProgramDir;
        m_path = qgetenv("PATH");
        m_temp = qgetenv("TEMP");
        Init::ProgramDir = program.path();
        // The supplier's host entries are read from the program folder's install.ini, so the
        // folder is switched to the test's own one first.
        writeFileBytes(program.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        qputenv("TEMP", temp.path().toLocal8Bit());
        const QString opener = bin.filePath(u"xdg-open"_s);
        // The script logs the path first, then copies the file under a temporary name and renames
        // it. A rename within one folder happens in a single step, so once opened.pdf exists it is
        // complete and the log line is already written.
        writeFileBytes(opener, "#!/bin/sh\necho \"$1\" >> '" + bin.filePath(u"opened.log"_s).toLocal8Bit()
                                   + "'\ncp \"$1\" '" + bin.filePath(u"opened.pdf.part"_s).toLocal8Bit() + "' && mv '"
                                   + bin.filePath(u"opened.pdf.part"_s).toLocal8Bit() + "' '"
                                   + bin.filePath(u"opened.pdf"_s).toLocal8Bit() + "'\n");
        QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The test's folder goes in front, so its xdg-open is found before an installed one, while
        // other programs are still found behind it.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + m_path);
        // The shorter timeout, three seconds times the test scale, bounds the case in which the
        // supplier never answers. The factory that was in place is returned and kept for TearDown.
        m_previousFactory = SetSoapTransportFactory([] {
            auto transport = std::make_unique<HttpSoapTransport>();
            transport->setReceiveTimeoutMs(int(3000 * testTimeoutScale()));
            return transport;
        });

        h.openNew();
        h.setIni(u"NORVA"_s, u"KundenNr"_s, u"4711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"abcd"_s);
        h.c().setText(u"kommtext"_s, u"Kommission Meier"_s);
        h.c().setText(u"RGlasC"_s, u"100001"_s);
        h.c().setText(u"RSphaere"_s, u"-2.25"_s);
        h.c().setText(u"RDurchm"_s, u"65"_s);
        // Runs after the fields and the login are set, because it copies them into the three
        // controls. The results are put in afterwards, since a sheet is made from a control that
        // holds one.
        h.entry->calculation().SetCalcData();
        for (int control = 0; control < 3; ++control)
            h.entry->calcStandIn()->setCalcXML(control, CalcResultXml(2.1, 2.1));
    }
    void TearDown() override
    {
        SetSoapTransportFactory(m_previousFactory);
        Init::ProgramDir = m_programDir;
        qputenv("PATH", m_path);
        if (m_temp.isNull())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", m_temp);
    }
    // The folder is named after the user's number, so user 1000 gets zk4-1000 below TEMP.
    QString privateFolder() const { return temp.filePath(u"zk4-%1"_s.arg(::getuid())); }
    // Gives the opened paths in order, one for each line of the log. The script creates the log on
    // its first call, so a missing log means that nothing was opened.
    QStringList opened() const
    {
        QFile log(bin.filePath(u"opened.log"_s));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void click(const QString &button) { h.c().operatorEvent(ControlStore::Event::Click, button); }

    SupplierSim sim;
    QTemporaryDir program, temp, bin;
    OrderEntryHarness h;

private:
    QString m_programDir;
    QByteArray m_path, m_temp;
    SoapTransportFactory m_previousFactory;
};

} // namespace

TEST_F(CalculationSheets, ThePdfOfATabIsConvertedWithTheControlsLoginAndOpenedFromAPrivateFolder)
{
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, u"ps2pdf"_s);
    // The buttons count the tabs from 0 and the files from 1, so Bt0PDF writes TQVCalc1.PDF and
    // Bt1PDF writes TQVCalc2.PDF.
    click(u"Bt0PDF"_s);
    EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
    // The opener is a process of its own and may still be running when the click returns, so its
    // copy has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(bin.filePath(u"opened.pdf"_s)); }, waitCeilingMs()));
    const QString file = QDir(privateFolder()).filePath(u"TQVCalc1.PDF"_s);
    EXPECT_EQ(opened(), QStringList{file});
    struct stat info {};
    // lstat looks at the name itself and does not follow a link, so a link in place of the folder
    // would not pass with its target's mode. The mask keeps the permission bits and drops the file
    // type.
    ASSERT_EQ(::lstat(QFile::encodeName(privateFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QList<SimRequest> calls = sim.soapRequests(u"PStoPDF"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"abcd"_s);
    // The sheet is sent as Base64, and decoded it has to begin with the PostScript header.
    EXPECT_TRUE(QByteArray::fromBase64(calls[0].param(u"PS"_s).toLatin1()).startsWith("%!PS"));

    const QString pdf = artifactPath(u"calculation-page-sheet.pdf"_s);
    // QFile::copy does not overwrite, so the artifact of an earlier run would make the copy below
    // fail.
    QFile::remove(pdf);
    ASSERT_TRUE(QFile::copy(bin.filePath(u"opened.pdf"_s), pdf));
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(waitCeilingMs()));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(h.tr(u"CALCDET_LBL025"_s) + u" : "_s + h.tr(u"CALCDET_LBL001"_s)))
        << content.left(600).toStdString();
    EXPECT_TRUE(content.contains(u"Kommission Meier"_s));
}

TEST_F(CalculationSheets, BadAnswersShowTheErrorOrNothingAndOpenNoFile)
{
    // Two kinds of bad answer are kept apart: one that is well formed but has no content passes
    // silently, one that cannot be read or never arrives shows an error box. JVBERi0 has seven
    // characters where Base64 needs groups of four; JVB!Ri0x has the right length but a character
    // outside the alphabet.
    const struct
    {
        const char *name;
        QString behaviour;
        QString answer;
        bool errorBox;
    } cases[] = {
        {"no XML", {}, u"kein XML"_s, true},
        {"no content", {}, u"<PDFResult><status>1</status></PDFResult>"_s, false},
        {"empty content", {}, u"<PDFResult><content></content></PDFResult>"_s, false},
        {"content of a length that is no Base64", {}, u"<PDFResult><content>JVBERi0</content></PDFResult>"_s, true},
        {"content with characters outside Base64", {}, u"<PDFResult><content>JVB!Ri0x</content></PDFResult>"_s, true},
        {"10 MB that are no XML", u"huge"_s, {}, true},
        {"a body that is no SOAP answer", u"garbage"_s, {}, true},
        {"no answer at all", u"stall"_s, {}, true},
        {"the connection refused", u"refuse"_s, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied in each round, so that the number of boxes counted below belongs to this case
        // alone.
        h.box.clear();
        sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, c.behaviour);
        sim.setAnswer(u"PStoPDF"_s, c.answer);
        click(u"Bt1PDF"_s);
        EXPECT_EQ(h.box.shown().size(), c.errorBox ? 1 : 0);
        // A failed EXPECT does not stop the test, so the list is checked again before its first
        // element is read.
        if (c.errorBox && !h.box.shown().isEmpty()) {
            EXPECT_FALSE(h.box.shown()[0].text.isEmpty());
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(privateFolder()).filePath(u"TQVCalc2.PDF"_s)));
        EXPECT_TRUE(opened().isEmpty());
    }
    // Ends the refused connection of the last case. While it lasted no request could arrive, and
    // the empty request lists expected below would prove nothing.
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, {});
    // no result: no call at all
    h.entry->calcStandIn()->setCalcXML(2, QString());
    sim.clearRequests();
    click(u"Bt2PDF"_s);
    EXPECT_TRUE(sim.soapRequests(u"PStoPDF"_s).isEmpty());
    // an export master without its account's password: no call, the operator is told
    h.entry->calcStandIn()->setProperty(1, 231, QString());
    h.box.clear();
    click(u"Bt1PDF"_s);
    EXPECT_TRUE(sim.soapRequests(u"PStoPDF"_s).isEmpty());
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.startsWith(u"installation not configured"_s));
    // a folder that cannot be written
    const QString file = temp.filePath(u"no-folder"_s);
    // TEMP now names a plain file. No folder can be created below a file whatever rights the user
    // has, so this fails for root as well.
    writeFileBytes(file, "x");
    qputenv("TEMP", file.toLocal8Bit());
    // A valid answer, decoding to %PDF-1, leaves the writing as the step that can fail. Tab 0 is
    // used because it still has its result and its password.
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><content>JVBERi0x</content></PDFResult>"_s);
    h.box.clear();
    click(u"Bt0PDF"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.contains(u"no-folder"_s)) << h.box.shown()[0].text.toStdString();
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(CalculationSheets, ALinkPlantedUnderTheFileNameIsReplacedNotFollowed)
{
    const QString folder = privateFolder();
    // Made beforehand with the mode the page itself uses, so the folder is accepted and the click
    // gets as far as the link inside it.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const QString victim = temp.filePath(u"victim.txt"_s);
    writeFileBytes(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(u"TQVCalc1.PDF"_s)));
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><content>JVBERi0x</content></PDFResult>"_s);
    click(u"Bt0PDF"_s);
    EXPECT_TRUE(h.box.shown().isEmpty());
    // Writing through the link would have changed this file. The PDF has to stand under the link's
    // name as a regular file instead.
    EXPECT_EQ(readFileBytes(victim), QByteArray("keep"));
    EXPECT_EQ(readFileBytes(QDir(folder).filePath(u"TQVCalc1.PDF"_s)), QByteArray("%PDF-1"));
    EXPECT_FALSE(QFileInfo(QDir(folder).filePath(u"TQVCalc1.PDF"_s)).isSymLink());

    // a folder open to others is refused
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    click(u"Bt0PDF"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.contains(u"not a private folder"_s));
}

TEST_F(CalculationSheets, A3DClickReplacesOnlyThatTabsWindow)
{
    CalcControlsStandIn &calc = *h.entry->calcStandIn();
    OrderEntryDialogsStandIn &dialogs = *h.entry->dialogsStandIn();
    click(u"Bt3D0"_s);
    EXPECT_TRUE(dialogs.shown3D.isEmpty()) << "no model, no window";
    // Property 324 holds the 3D model's text; while it is empty the button opens nothing, as the
    // click above shows. The two tabs get different shapes, so a mix-up would show in the scene
    // file.
    calc.setResult(0, 324, u"#VRML V2.0 utf8\nShape { geometry Box { size 2 2 2 } }"_s);
    calc.setResult(1, 324, u"#VRML V2.0 utf8\nShape { geometry Sphere { radius 1 } }"_s);
    click(u"Bt3D0"_s);
    click(u"BT3D1"_s);
    click(u"Bt3D0"_s);
    // Each opened window adds a record that stays in the list after its window is closed, so
    // indexes 0, 1 and 2 stand for the clicks on tab 0, tab 1 and tab 0 again.
    ASSERT_EQ(dialogs.shown3D.size(), 3);
    EXPECT_FALSE(dialogs.shown3D[0]->open) << "replaced and freed";
    EXPECT_TRUE(dialogs.shown3D[1]->open) << "the other tab's window stays";
    EXPECT_TRUE(dialogs.shown3D[2]->open);
    EXPECT_EQ(dialogs.shown3D[2]->caption, h.tr(u"INPUT_BT18"_s) + u" : "_s + h.tr(u"INPUT_PAGE04"_s));
    EXPECT_EQ(dialogs.shown3D[1]->caption, h.tr(u"INPUT_BT18"_s) + u" : "_s + h.tr(u"INPUT_PAGE05"_s));
    EXPECT_EQ(dialogs.shown3D[2]->sceneFile, QDir(privateFolder()).filePath(u"tmp3d_0.wrl"_s));
    // The file gets a closing CR LF that the model's text does not have, while the line feed
    // inside the text stays as it is.
    EXPECT_EQ(readFileBytes(dialogs.shown3D[2]->sceneFile),
              QByteArray("#VRML V2.0 utf8\nShape { geometry Box { size 2 2 2 } }\r\n"));
    EXPECT_NE(h.state().Window3D_0, nullptr);
    EXPECT_NE(h.state().Window3D_1, nullptr);
    EXPECT_EQ(h.state().Window3D_2, nullptr);

    // a folder that cannot be written: the error, no new window, the old one stays
    const QString file = temp.filePath(u"no-folder"_s);
    writeFileBytes(file, "x");
    qputenv("TEMP", file.toLocal8Bit());
    click(u"BT3D1"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.contains(u"no-folder"_s));
    // Still three records: the file is written before the old window is given up, so a failed
    // write leaves that window open.
    EXPECT_EQ(dialogs.shown3D.size(), 3);
    EXPECT_TRUE(dialogs.shown3D[1]->open);
}

// The order as PDF: the order's document sent with the brand's login, the
// answer's PDF written as TQVTrace.PDF into the private folder and opened;
// without the order's document the button is disabled.
TEST_F(CalculationSheets, TheOrderPdfIsMadeFromTheOrdersDocumentAndOpened)
{
    // These two settings are not covered by the fixture, so the test keeps them itself and puts
    // them back at its end.
    const QStringList urls = Init::CalcServiceUrls;
    const QString config = Init::ConfigName;
    Init::CalcServiceUrls = QStringList(11, QString());
    Init::CalcServiceUrls[1] = sim.wsdlUrl();
    Init::ConfigName = u"NORVA"_s;
    CalculationPage &page = h.entry->calculation();
    // the order entry hands the page its order document
    const FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(h.c().enabled(u"BTPrintShapePDF"_s));
    // An empty answer is enough here, since this part looks at the request and not at the file.
    sim.setAnswer(u"B2BXMLtoPDF"_s, {});
    click(u"BTPrintShapePDF"_s);
    const QList<SimRequest> sent = sim.soapRequests(u"B2BXMLtoPDF"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].param(u"b2bxml"_s), h.entry->document().GetOrderXML());
    EXPECT_TRUE(sent[0].param(u"b2bxml"_s).contains(u"<name>Kommission Meier</name>"_s));
    sim.clearRequests();

    // Taking the source away disables the button at once. The click that follows shows that a
    // disabled button sends nothing.
    page.setOrderXmlSource({});
    EXPECT_FALSE(h.c().enabled(u"BTPrintShapePDF"_s));
    click(u"BTPrintShapePDF"_s);
    EXPECT_TRUE(sim.soapRequests(u"B2BXMLtoPDF"_s).isEmpty());

    // A fixed source in place of the order's document lets the last request be compared with an
    // exact text.
    page.setOrderXmlSource([] { return u"<b2bRezod><order>1</order></b2bRezod>"_s; });
    EXPECT_TRUE(h.c().enabled(u"BTPrintShapePDF"_s));
    // Differs from the sheets of the tabs in one point: when the call itself fails, by a garbled
    // body or a refused connection, no box is shown. A box comes when an answer arrived but its
    // XML or its Base64 cannot be read.
    const struct
    {
        const char *name;
        QString behaviour;
        QString answer;
        bool errorBox;
    } cases[] = {
        {"an empty answer", {}, {}, false},
        {"no element PDF", {}, u"<Result><status>1</status></Result>"_s, false},
        {"an empty PDF", {}, u"<Result><PDF/></Result>"_s, false},
        {"no XML", {}, u"kein XML"_s, true},
        {"a PDF that is no Base64", {}, u"<Result><PDF>JVB!Ri0x</PDF></Result>"_s, true},
        {"a body that is no SOAP answer", u"garbage"_s, {}, false},
        {"the connection refused", u"refuse"_s, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        h.box.clear();
        sim.setBehaviour(u"ITQCalcService.B2BXMLtoPDF"_s, c.behaviour);
        sim.setAnswer(u"B2BXMLtoPDF"_s, c.answer);
        click(u"BTPrintShapePDF"_s);
        EXPECT_EQ(h.box.shown().size(), c.errorBox ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(QDir(privateFolder()).filePath(u"TQVTrace.PDF"_s)));
        EXPECT_TRUE(opened().isEmpty());
    }
    sim.setBehaviour(u"ITQCalcService.B2BXMLtoPDF"_s, {});
    // The cases above have sent requests of their own; cleared, the list holds the one good call
    // that is counted below.
    sim.clearRequests();
    // The twelve Base64 characters decode to the nine bytes of %PDF-1.4 and a line feed, which the
    // written file has to match exactly.
    sim.setAnswer(u"B2BXMLtoPDF"_s, u"<Result><PDF>JVBERi0xLjQK</PDF></Result>"_s);
    h.box.clear();
    click(u"BTPrintShapePDF"_s);
    EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(bin.filePath(u"opened.pdf"_s)); }, waitCeilingMs()));
    const QString file = QDir(privateFolder()).filePath(u"TQVTrace.PDF"_s);
    EXPECT_EQ(opened(), QStringList{file});
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("%PDF-1.4\n"));
    const QList<SimRequest> calls = sim.soapRequests(u"B2BXMLtoPDF"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"abcd"_s);
    EXPECT_EQ(calls[0].param(u"b2bxml"_s), u"<b2bRezod><order>1</order></b2bRezod>"_s);
    EXPECT_EQ(calls[0].param(u"language"_s), u"DE"_s);
    Init::CalcServiceUrls = urls;
    Init::ConfigName = config;
}
