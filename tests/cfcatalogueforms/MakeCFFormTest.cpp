#include "CatalogueFixtures.h"
#include "DbConnection.h"
#include "Forms.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "HttpTestServer.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "SupplierSim.h"
#include "TMakeCF.h"
#include "B2bRezod.h"
#include "OmaBuilders.h"
#include "OrderDocumentHeader.h"
#include "OrderItemWriter.h"
#include "OrderRowTerms.h"
#include "ShapeStorage.h"
#include "TEingabemaske.h"
#include "Tb2bimport.h"
#include "TOrderGrid.h"
#include "TestSupport.h"
#include "THauptform.h"
#include "Translations.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The supplier's catalogue: one frame of six drill holes in NYLOR, whose
// configuration offers two glazings; only the data set CF7 (served by the
// test server) holds the order's lens GL1600.
class MakeCFInTheProgram : public FormsFixture
{
protected:
    SupplierSim sim;
    QTemporaryDir files;
    HttpTestServer server{files.path()};
    QString shape = u"SHAPE"_s; // the frame's shapedata

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        ASSERT_TRUE(server.isRunning());
        const QString base = server.url(u"/files/"_s);
        QString holes;
        for (int k = 1; k <= 6; ++k)
            holes += u"<h><x>%1.5</x><y>-%1</y><dm>1.2</dm><tox>0</tox><toy>0</toy></h>"_s.arg(k);
        const QString structure =
            uR"(<GetCFStructure TimeStamp="20270101"><b name="Alpha"><l name="Classic">)"
            R"(<item frameid="ID-1" framecode="KB-1" EAN13="4000000000011"><framename>Bella</framename>)"
            R"(<color>havanna</color><framecode>KB-1</framecode><pictureurl>)"_s + base +
            uR"(KB-1.png</pictureurl><framematerial>NYLOR</framematerial><gender>2</gender><boxwidth>52.5</boxwidth>)"
            R"(<boxheight>38</boxheight><dbl>18</dbl><depth>140</depth><shapedata>)"_s + shape +
            u"</shapedata><DrillHoles>"_s + holes + u"</DrillHoles></item></l></b></GetCFStructure>"_s;
        writeZip(files.filePath(u"s.zip"_s), {{"S.XML", structure.toUtf8()}});
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        sim.setAnswer(u"GetCFStructureZIPPED"_s,
                      u"<a><B64Content>"_s + QString::fromLatin1(readFileBytes(files.filePath(u"s.zip"_s)).toBase64()) +
                          u"</B64Content><Filename>S.XML</Filename></a>"_s);
        sim.setAnswer(u"GetCFConfiguration"_s,
                      uR"(<GetCFConfiguration TimeStamp="20270101"><g name="Gleitsicht">)"
                      R"(<o itemid="O-7"><productname>Gleitsicht Komfort verglast</productname><SF6id>CF7</SF6id>)"
                      R"(<SF6URL>%1</SF6URL><frameid>ID-1</frameid><id>O-7</id></o>)"
                      R"(<o itemid="O-8"><productname>Ohne das Glas</productname><SF6id>CF8</SF6id>)"
                      R"(<SF6URL>%1</SF6URL><frameid>ID-1</frameid><id>O-8</id></o>)"
                      R"(</g></GetCFConfiguration>)"_s.arg(base));
        sim.setAnswer(u"GetFrameStockValue"_s, u"<s><value>12</value></s>"_s);
        writeZip(files.filePath(u"CF7.ZIP"_s),
                 withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "GL1600"}, {7, "Gleitsicht"}}) + "\r\n"));
        writeZip(files.filePath(u"CF8.ZIP"_s),
                 withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "XX0001"}, {7, "Andere"}}) + "\r\n"));
        QImage picture(160, 80, QImage::Format_RGB32);
        picture.fill(QColor(120, 60, 30));
        ASSERT_TRUE(picture.save(files.filePath(u"KB-1.png"_s)));
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        setIni(u"Kundennr"_s, u"4711"_s, u"NORVA"_s);
        setIni(u"KundenID"_s, u"geheim"_s, u"NORVA"_s);
        FormsFixture::SetUp();
        Hauptform->resize(1100, 700);
        auto *resizeTimer = Hauptform->findChild<QTimer *>(u"ResizeTimer"_s);
        ASSERT_TRUE(resizeTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }, waitCeilingMs()));
        QCoreApplication::processEvents();
        Hauptform->ReCalc(false);
    }
    int orderCount()
    {
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT COUNT(*) FROM AUFTRAEGE"_s);
        return q.next() ? q.value(0).toInt() : -1;
    }
    int orderOf(const QString &kommnr)
    {
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT AUFTNR FROM AUFTRAEGE WHERE KOMMNR = ?"_s, {kommnr});
        return q.next() ? q.value(0).toInt() : 0;
    }
    // Chooses the list's row of the order by a double click, as the
    // operator does, and waits for the popup menu.
    void openMenuOn(int auftnr)
    {
        ASSERT_TRUE(Hauptform->selectOrder(auftnr)) << auftnr;
        const int index = Hauptform->QOrderlist().current() - Hauptform->grid()->topRow();
        TOrderRowPanel *panel = Hauptform->grid()->panel(index);
        ASSERT_TRUE(panel);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->display(u"DBDatum"_s)->geometry().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hauptform->popupMenu()->isVisible(); }, waitCeilingMs()));
    }
    static QTreeWidgetItem *itemNamed(QTreeWidget *tree, const QString &text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == text)
                return *it;
        }
        return nullptr;
    }
    static QStringList texts(QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out.append((*it)->text(0));
        return out;
    }
};

} // namespace

// The popup's convert action on an open order: the dialog shows the frame
// tree, the chosen frame's labels and picture and only the offer whose data
// set holds the order's lens; taking it writes the frame into the row, and
// the data set is fetched once.
TEST_F(MakeCFInTheProgram, TheConvertActionTurnsTheOrderIntoCompleteSpectacles)
{
    const int auftnr = orderOf(u"K-1001"_s);
    ASSERT_GT(auftnr, 0);
    openMenuOn(auftnr);
    QAction *convert = Hauptform->popupMenu()->findChild<QAction *>(u"PopupMakeCF"_s);
    ASSERT_TRUE(convert);
    ASSERT_TRUE(convert->isEnabled());
    QStringList frames, offers;
    QString material, pictureShown;
    whenModal(MakeCFDialog, [&] {
        auto *tree1 = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView1"_s);
        auto *tree2 = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView2"_s);
        ASSERT_TRUE(tree1 && tree2);
        frames = texts(tree1);
        QTreeWidgetItem *frame = itemNamed(tree1, u"Bella havanna"_s);
        ASSERT_TRUE(frame);
        tree1->setCurrentItem(frame);
        offers = texts(tree2);
        material = MakeCFDialog->findChild<QLabel *>(u"LBKB_Material"_s)->text();
        const QLabel *picture = MakeCFDialog->findChild<QLabel *>(u"WebBrowser1"_s);
        pictureShown = picture->pixmap().isNull() ? u"none"_s : u"image"_s;
        QTreeWidgetItem *offer = itemNamed(tree2, u"Gleitsicht Komfort verglast"_s);
        ASSERT_TRUE(offer);
        tree2->setCurrentItem(offer);
        EXPECT_TRUE(waitShownOnScreen(MakeCFDialog));
        EXPECT_TRUE(saveScreenshot(MakeCFDialog, artifactPath(u"make-cf"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s)));
        auto *button = MakeCFDialog->findChild<QPushButton *>(u"BTContinueCF"_s);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    });
    Hauptform->popupMenu()->close();
    convert->trigger();
    EXPECT_EQ(frames, (QStringList{GetTranslation(u"INPUT_CFTREENODENAME"_s), u"Alpha"_s, u"Classic"_s,
                                   u"Bella havanna"_s}));
    EXPECT_EQ(offers, (QStringList{u"Verglasungsauswahl"_s, u"Gleitsicht"_s, u"Gleitsicht Komfort verglast"_s}));
    EXPECT_EQ(material, u"Nylor"_s);
    EXPECT_EQ(pictureShown, u"image"_s);
    QSqlQuery row = Hauptform->ASQLite3DB1().exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {auftnr});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(u"SF6ID"_s).toString(), u"CF7"_s);
    EXPECT_EQ(row.value(u"KBFASSUNG"_s).toString(), u"ID-1"_s);
    EXPECT_EQ(row.value(u"KBNUMMER"_s).toString(), u"O-7"_s);
    EXPECT_EQ(row.value(u"TRACERBIN"_s).toString(), u"SHAPE"_s);
    EXPECT_EQ(row.value(u"FRAMEMATERIAL"_s).toString(), GetTranslation(u"INPUT_CB0103"_s));
    EXPECT_NEAR(row.value(u"DP5_R_X"_s).toDouble(), 5.5, 1e-4);
    EXPECT_NEAR(row.value(u"DP5_L_X"_s).toDouble(), -5.5, 1e-4);
    EXPECT_NEAR(row.value(u"DP6_R_X"_s).toDouble(), 0, 1e-4);
    EXPECT_NEAR(row.value(u"BOX_A"_s).toDouble(), 52.5, 1e-4);
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s).size(), 1);
}

// Closed with the window's close button, the dialog leaves the order as
// it was.
TEST_F(MakeCFInTheProgram, ClosingTheDialogChangesNothing)
{
    const int auftnr = orderOf(u"K-1001"_s);
    openMenuOn(auftnr);
    QAction *convert = Hauptform->popupMenu()->findChild<QAction *>(u"PopupMakeCF"_s);
    whenModal(MakeCFDialog, [&] { MakeCFDialog->reject(); });
    Hauptform->popupMenu()->close();
    convert->trigger();
    QSqlQuery row = Hauptform->ASQLite3DB1().exec(u"SELECT SF6ID, KBFASSUNG FROM AUFTRAEGE WHERE AUFTNR = ?"_s,
                                                   {auftnr});
    ASSERT_TRUE(row.next());
    EXPECT_TRUE(row.value(0).toString().trimmed().isEmpty());
    EXPECT_TRUE(row.value(1).toString().trimmed().isEmpty());
}

// A frame picture that is not an image is not shown (it is only ever read
// as an image); the labels and offers are shown all the same.
TEST_F(MakeCFInTheProgram, APictureThatIsNoImageShowsNothing)
{
    writeFileBytes(files.filePath(u"KB-1.png"_s), "<html><script>alert(1)</script></html>");
    openMenuOn(orderOf(u"K-1001"_s));
    QAction *convert = Hauptform->popupMenu()->findChild<QAction *>(u"PopupMakeCF"_s);
    bool shown = true;
    QString material;
    int offers = 0;
    whenModal(MakeCFDialog, [&] {
        auto *tree1 = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView1"_s);
        tree1->setCurrentItem(itemNamed(tree1, u"Bella havanna"_s));
        shown = !MakeCFDialog->findChild<QLabel *>(u"WebBrowser1"_s)->pixmap().isNull();
        material = MakeCFDialog->findChild<QLabel *>(u"LBKB_Material"_s)->text();
        offers = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView2"_s)->topLevelItem(0)->childCount();
        MakeCFDialog->reject();
    });
    Hauptform->popupMenu()->close();
    convert->trigger();
    EXPECT_FALSE(shown);
    EXPECT_EQ(material, u"Nylor"_s);
    EXPECT_EQ(offers, 1);
}

namespace {

// An order converted through the dialog, written by the sending run's
// writer and read back by the program's b2bRezod import. The downloads
// go through the test server as proxy, which records each request.
class ImportOfAConvertedOrder : public MakeCFInTheProgram
{
protected:
    QTemporaryDir inbox;

    ImportOfAConvertedOrder() { shape = OvalRecordStorage(); }
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        setIni(u"AUTOXMLDIR"_s, inbox.filePath(u"*.xml"_s));
        setIni(u"AUTOXMLSEC"_s, u"0"_s);
        setIni(u"ProxyServer"_s, u"127.0.0.1"_s);
        setIni(u"ProxyPort"_s, QString::number(server.port()));
        setIni(u"ProxyUsername"_s, u"u"_s);
        setIni(u"ProxyPassword"_s, u"p"_s);
        setIni(u"BasicAuthentication"_s, u"True"_s);
        MakeCFInTheProgram::SetUp();
    }
    int downloads() const { return int(readFileBytes(server.recordFile()).count('\n')); }
    int fetches(const QString &operation) { return int(sim.soapRequests(operation).size()); }
    // The popup's convert action on the order, taking the offer O-7.
    void convert(int auftnr)
    {
        openMenuOn(auftnr);
        QAction *action = Hauptform->popupMenu()->findChild<QAction *>(u"PopupMakeCF"_s);
        ASSERT_TRUE(action && action->isEnabled());
        bool taken = false;
        whenModal(MakeCFDialog, [&] {
            auto *tree1 = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView1"_s);
            auto *tree2 = MakeCFDialog->findChild<QTreeWidget *>(u"TreeView2"_s);
            tree1->setCurrentItem(itemNamed(tree1, u"Bella havanna"_s));
            QTreeWidgetItem *offer = itemNamed(tree2, u"Gleitsicht Komfort verglast"_s);
            ASSERT_TRUE(offer);
            tree2->setCurrentItem(offer);
            MakeCFDialog->findChild<QPushButton *>(u"BTContinueCF"_s)->click();
            taken = true;
        });
        Hauptform->popupMenu()->close();
        action->trigger();
        ASSERT_TRUE(taken);
    }
    // The order as the sending run writes it.
    QString document(int auftnr)
    {
        const std::optional<OrderRowTerms> terms = OrderRowTerms::Read(Hauptform->ASQLite3DB1(), auftnr);
        if (!terms)
            return {};
        OrderItemContext context;
        context.supplier = u"NORVA"_s;
        context.tracerType = u"TRC-7"_s;
        context.hasOption = CatalogueOrderOptions(Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4());
        context.tr = [](const QString &key) { return GetTranslation(key); };
        B2bRezod::Document doc;
        doc.header.customerNumber = u"4711"_s;
        doc.header.created = QDateTime::currentDateTime();
        doc.header.softwareName = u"ZK4Connect"_s;
        int counter = 0;
        QString sent;
        WriteOrderItem(*terms, context, doc, counter, sent);
        return WriteB2bRezod(doc, SendingRunProfile());
    }
    // The import dialog's run on the inbox, closed when it is done.
    void runImport()
    {
        b2bimport->Modus = 0;
        b2bimport->arguments = {};
        bool ran = false;
        whenModal(b2bimport, [&] {
            auto *close = b2bimport->findChild<QPushButton *>(u"BitBtn2"_s);
            EXPECT_TRUE(QTest::qWaitFor([&] { return close->isEnabled(); }, waitCeilingMs()));
            ran = true;
            close->click();
        });
        b2bimport->exec();
        EXPECT_TRUE(ran);
    }
    QString memo() const { return b2bimport->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText(); }
    QVariantMap lastOrder()
    {
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT * FROM AUFTRAEGE ORDER BY AUFTNR DESC"_s);
        QVariantMap row;
        if (q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i).toUpper(), record.value(i));
        }
        return row;
    }
    static QStringList state(QTreeWidget *tree)
    {
        QStringList out = texts(tree);
        out.append(tree->currentItem() ? tree->currentItem()->text(0) : u"(none)"_s);
        return out;
    }
};

} // namespace

// A complete-frame order made by the convert action goes out in the
// sending run's document (frame id and ordered-frame edging, no offer) and
// comes back through the import dialog as a new order with the offer, the
// frame and the data set, its lens named from the complete-frame data set.
// The offer search ensures the other offer's data set (dropped from the
// catalogue) once, through the program's proxy settings; a second
// import, run while the order entry is open on its brand node, fetches nothing
// and leaves the order entry's trees as they were.
TEST_F(ImportOfAConvertedOrder, TheWrittenOrderComesBackThroughTheImportDialog)
{
    const int auftnr = orderOf(u"K-1001"_s);
    ASSERT_GT(auftnr, 0);
    convert(auftnr);
    const QString xml = document(auftnr);
    QDomDocument written;
    ASSERT_TRUE(written.setContent(xml));
    const QDomElement frame = FindNodeByName(FindNodeByName(written, u"pair"_s), u"frame"_s);
    EXPECT_EQ(GetNodeText(FindNodeByName(frame, u"commercialCode"_s)), u"ID-1"_s);
    EXPECT_TRUE(FindNodeByName(frame, u"brand"_s).isNull());
    EXPECT_TRUE(xml.contains(u"ORDEREDFRAME"_s));

    // the dialog has fetched both data sets of the frame; CF8 is dropped
    // again, so that the import fetches it
    const int downloadedByTheDialog = downloads();
    EXPECT_EQ(downloadedByTheDialog, 3); // the picture, CF7 and CF8
    ASSERT_TRUE(Hauptform->ASQLite3DB4().exec(u"DELETE FROM HEAD WHERE SF6ID = ?"_s, {u"CF8"_s}).isActive());
    const int orders = orderCount();
    const int downloaded = downloads(), structures = fetches(u"GetCFStructureZIPPED"_s),
              configurations = fetches(u"GetCFConfiguration"_s);
    const auto importedRowIsComplete = [&](int run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(orderCount(), orders + run) << memo().toStdString();
        const QVariantMap row = lastOrder();
        EXPECT_EQ(row.value(u"KBNUMMER"_s).toString(), u"O-7"_s);
        EXPECT_EQ(row.value(u"KBFASSUNG"_s).toString(), u"ID-1"_s);
        EXPECT_EQ(row.value(u"SF6ID"_s).toString(), u"CF7"_s);
        EXPECT_EQ(row.value(u"RGLASBEZ"_s).toString().trimmed(), u"Gleitsicht"_s); // CF7's, not the demo's
        EXPECT_EQ(row.value(u"TRACERBIN"_s).toString(), shape);
        EXPECT_NEAR(row.value(u"DP5_L_X"_s).toDouble(), -5.5, 1e-4);
    };
    writeFileBytes(inbox.filePath(u"Auftrag 1.xml"_s), xml.toUtf8());
    runImport();
    importedRowIsComplete(1);
    EXPECT_EQ(downloads(), downloaded + 1); // CF8, met on the offer search; CF7 was there
    EXPECT_EQ(fetches(u"GetCFStructureZIPPED"_s), structures);
    EXPECT_EQ(fetches(u"GetCFConfiguration"_s), configurations);

    // the order entry open on a new complete-frame order, its frame chosen
    const QString button = u"AdvGlowButton012"_s;
    Hauptform->setRuleEnabled(button, true);
    Hauptform->button(button)->setVisible(true);
    QStringList frames, offers, framesAfter, offersAfter;
    whenModal(Eingabemaske, [&] {
        auto *tree1 = Eingabemaske->findChild<QTreeWidget *>(u"TreeView1"_s);
        auto *tree2 = Eingabemaske->findChild<QTreeWidget *>(u"TreeView2"_s);
        ASSERT_TRUE(tree1 && tree2);
        tree1->setCurrentItem(itemNamed(tree1, u"Alpha"_s));
        frames = state(tree1);
        offers = state(tree2);
        writeFileBytes(inbox.filePath(u"Auftrag 2.xml"_s), xml.toUtf8());
        runImport();
        framesAfter = state(tree1);
        offersAfter = state(tree2);
        Eingabemaske->entry().state().Modus = 2; // closes without a question
        Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s)->click();
    });
    Hauptform->button(button)->click();
    importedRowIsComplete(2);
    EXPECT_EQ(downloads(), downloaded + 1);
    EXPECT_EQ(fetches(u"GetCFStructureZIPPED"_s), structures);
    EXPECT_EQ(fetches(u"GetCFConfiguration"_s), configurations);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last(), u"Alpha"_s);
    EXPECT_EQ(framesAfter, frames);
    EXPECT_EQ(offersAfter, offers);
}
