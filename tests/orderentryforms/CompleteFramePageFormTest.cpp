/*
 * Walks the complete-frame page from the choice of a frame to the choice of an offer, on a real
 * TEingabemaske fed from files prepared in the harness folder. The picture and the offers are
 * written to CFCache first, then the frame tree is set through the control store, and selections
 * are made in the tree widgets themselves. Each selection is followed by processEvents before the
 * results are read, partly from the store, partly from the widgets and the entry's state. The
 * program folder is static state, redirected for the test and put back at its end.
 */
#include "FixedClock.h"
#include "FormInventory.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "Init.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// The complete-frame page of the real window: the frame tree with its
// heading, the operator's choice of a frame shows its data, picture and
// glazing tree (from the cache), the choice of an offer enables the
// continue button.
TEST(CompleteFramePageForm, ChoosingAFrameAndAnOffer)
{
    OrderEntryHarness h;
    const QString programDir = Init::ProgramDir;
    Init::ProgramDir = h.dir.path();
    // The fixed time is one day after the TimeStamp in the cached offers, whatever the date on
    // which the test runs.
    FixedClock clock(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
    QDir().mkpath(h.dir.filePath(u"CFCache"_s));
    QImage picture(320, 160, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is saved.
        QPainter p(&picture);
        p.setPen(QPen(Qt::darkBlue, 8));
        p.drawEllipse(20, 30, 120, 100);
        p.drawEllipse(180, 30, 120, 100);
        p.drawLine(140, 70, 180, 70);
    }
    // The file name is the last part of the frame's pictureurl below, which is how the picture and
    // the frame belong together.
    ASSERT_TRUE(picture.save(h.dir.filePath(u"CFCache/alpha.png"_s)));
    // The file is named after the framecode KB-314. Its first group has two offers and its second
    // has one; CF1 occurs in both groups, while CF2 belongs to a single offer and so identifies
    // the choice checked later. The escaped bytes are the UTF-8 form of the umlaut, the default
    // encoding of XML without a declaration.
    writeFileBytes(h.dir.filePath(u"CFCache/KB-314.XML"_s),
                   "<GetCFConfiguration TimeStamp=\"20260319\"><group name=\"Einst\xc3\xa4rken\">"
                   "<offer><productname>Einst\xc3\xa4rken 1.5 entspiegelt</productname><SF6id>CF1</SF6id></offer>"
                   "<offer><productname>Einst\xc3\xa4rken 1.6</productname><SF6id>CF2</SF6id></offer></group>"
                   "<group name=\"Gleitsicht\"><offer><productname>Gleitsicht Komfort</productname>"
                   "<SF6id>CF1</SF6id></offer></group></GetCFConfiguration>");

    TEingabemaske form(h.makeContext());
    OrderEntry &entry = form.entry();
    ControlStore &c = entry.controls();
    entry.newOrder().prepare(true, false);
    form.show();
    QDomDocument structure;
    structure.setContent(u"<CFStructure><frame><framecode>KB-314</framecode><framename>Alpha</framename>"
                         "<color>havanna</color><pictureurl>http://127.0.0.1:1/alpha.png</pictureurl>"
                         "<framematerial>METAL</framematerial><gender>0</gender><boxwidth>52.5</boxwidth>"
                         "<boxheight>38</boxheight><dbl>18</dbl><depth>140</depth></frame></CFStructure>"_s);
    // The list is flat, and the number in each node is the position of its parent: -1 for the
    // root, 0 for the material below it, 1 for the frame below that. The frame's node also carries
    // its XML element, the source of the name and material checked below.
    c.setTreeNodes(u"TreeView1"_s, {CatalogueNode{u"Komplettbrillen"_s, -1, {}, true},
                                    CatalogueNode{u"Metall"_s, 0, {}, true},
                                    CatalogueNode{u"Alpha havanna"_s, 1, structure.documentElement().firstChildElement(), false}});
    c.setActivePage(FormInventory::Pager, FormInventory::PGKBFrame);
    ASSERT_TRUE(waitShownOnScreen(&form));

    auto *frames = qobject_cast<QTreeWidget *>(form.control(u"TreeView1"_s));
    auto *glazings = qobject_cast<QTreeWidget *>(form.control(u"TreeView2"_s));
    ASSERT_TRUE(frames && glazings);
    ASSERT_EQ(frames->topLevelItemCount(), 1);
    QTreeWidgetItem *frame = frames->topLevelItem(0)->child(0)->child(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->text(0), u"Alpha havanna"_s);
    frames->setCurrentItem(frame); // as the operator's click
    QApplication::processEvents();

    // Index 2 is the frame's position in the flat list, not its row under its parent.
    EXPECT_EQ(c.index(u"TreeView1"_s), 2);
    EXPECT_EQ(c.text(u"LBKB_Name"_s), u"Alpha"_s);
    // The code METAL from the XML appears as its German wording.
    EXPECT_EQ(c.text(u"LBKB_Material"_s), u"Metall"_s);
    auto *shown = qobject_cast<QLabel *>(form.control(u"ImageFrame"_s));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->pixmap().isNull()) << "the cached picture is shown as an image";
    ASSERT_EQ(glazings->topLevelItemCount(), 1);
    QTreeWidgetItem *root = glazings->topLevelItem(0);
    EXPECT_EQ(root->text(0), u"Verglasungsauswahl"_s);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    // A frame alone is not enough to continue; no offer has been chosen yet.
    EXPECT_FALSE(form.control(u"BTContinueCF"_s)->isEnabled());

    glazings->expandAll();
    // Second offer of the first group, the one with CF2.
    glazings->setCurrentItem(root->child(0)->child(1));
    QApplication::processEvents();
    EXPECT_TRUE(form.control(u"BTContinueCF"_s)->isEnabled());
    EXPECT_EQ(GetNodeText(FindNodeByName(entry.state().CFGlasingNode, u"SF6id"_s)), u"CF2"_s);
    // An unset variable gives an empty suffix, so the picture then keeps its plain name.
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(saveScreenshot(&form, artifactPath(u"orderentry-complete-frame-page%1.png"_s.arg(suffix))));

    glazings->setCurrentItem(root->child(1));
    QApplication::processEvents();
    EXPECT_FALSE(form.control(u"BTContinueCF"_s)->isEnabled()) << "a group heading";
    Init::ProgramDir = programDir;
}
