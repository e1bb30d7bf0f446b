#include "CatalogueFixtures.h"
#include "DbConnection.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "HttpTestServer.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "SupplierSim.h"
#include "TMakeCF.h"
#include "TOrderGrid.h"
#include "TestSupport.h"
#include "THauptform.h"
#include "Translations.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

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
            R"(<boxheight>38</boxheight><dbl>18</dbl><depth>140</depth><shapedata>SHAPE</shapedata><DrillHoles>)"_s +
            holes + u"</DrillHoles></item></l></b></GetCFStructure>"_s;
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
