// The bottom bar's buttons clicked on the real window: the window closes
// only after the rows were stored, and stays open with its entries when
// the operator stops at a question.
#include "GuiTestSupport.h"
#include "Init.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "StoredOrderRows.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

int rows(OrderEntryHarness &h, const QString &table, const QString &where)
{
    QSqlQuery query = h.catalogue.orders->exec(u"SELECT COUNT(*) FROM "_s + table + u" WHERE "_s + where);
    return query.next() ? query.value(0).toInt() : -1;
}

// A stored order opened in the window, copied and saved with "OK && Ende":
// a second row, the first one unchanged; a No to the first question keeps
// the window open with the copy's entries.
TEST(OrderButtonsForm, CopySavedWithOkGivesASecondRow)
{
    Init::NewThickness = 1;
    OrderEntryHarness h;
    // the same lens on both sides, so that the checks find nothing but what the test asks
    h.catalogue.addOrder(With(PlainLensOrder(), {{u"LGLASCODE"_s, u"100002"_s},
                                                 {u"LGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s},
                                                 {u"LADDITION"_s, 0.0}, {u"RFARBZUSAT"_s, u""_s},
                                                 {u"RKURVE"_s, 0.0}}));
    TEingabemaske form(h.makeContext());
    OrderEntryState &s = form.entry().state();
    s.QAuftrag.auftnr = 501;
    s.QAuftrag.open(*h.catalogue.orders);
    bool stayedOpen = false;
    QStringList asked;
    whenModal(&form, [&] {
        QApplication::processEvents();
        auto *copy = qobject_cast<QPushButton *>(form.control(u"CopyOrder"_s));
        auto *ok = qobject_cast<QPushButton *>(form.control(u"OK"_s));
        ASSERT_TRUE(copy && ok);
        copy->click();
        QApplication::processEvents();
        EXPECT_EQ(s.Modus, 3);
        EXPECT_FALSE(copy->isVisible());
        EXPECT_TRUE(ok->isVisible());
        EXPECT_TRUE(form.grab().toImage().save(
            artifactPath(u"orderentry-copy-mode%1.png"_s.arg(qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        // an addition on the left: a warning (the sides differ) answered No, nothing stored, the window stays
        form.entry().controls().setText(u"LAddition"_s, u"2.00"_s);
        h.box.queueAnswer(MessageBox::No);
        ok->click();
        for (const FakeMessageBox::Shown &b : h.box.shown())
            asked << b.caption + u" | "_s + b.text;
        h.box.clear();
        QApplication::processEvents();
        stayedOpen = form.isVisible() && rows(h, u"AUFTRAEGE"_s, u"1 = 1"_s) == 1;
        // without it nothing is asked: stored, and the window closes
        form.entry().controls().setText(u"LAddition"_s, u"0"_s);
        ok->click();
        for (const FakeMessageBox::Shown &b : h.box.shown())
            asked << u"then: "_s + b.caption + u" | "_s + b.text;
        if (form.isVisible())
            form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(form.StartEdit());
    EXPECT_TRUE(stayedOpen);
    const QString warning = u"Hinweis | "_s + h.tr(u"INPUT_MSG63"_s) + u"\r\n\r\nTrotzdem bestellen ?"_s;
    // the stored remark is none of the complaint texts: warned, and saved
    const QString remark = u"then: Hinweis | Achtung : Bei Eingabe eines Bemerkungstextes verfällt evtl. der DFÜ Rabatt !"_s;
    EXPECT_EQ(asked, (QStringList{warning, remark})) << asked.join(u"\n"_s).toStdString();
    EXPECT_EQ(rows(h, u"AUFTRAEGE"_s, u"KOMMTEXT2 = 'Endkunde Meier' AND ISDELETED = 0"_s), 2)
        << asked.join(u"\n"_s).toStdString();
}

// A sent order archived from the real window: copied and marked, the
// window closed; deleting from the archive view marks the archive's row.
TEST(OrderButtonsForm, ArchiveAndDeleteClose)
{
    Init::NewThickness = 1;
    OrderEntryHarness h;
    h.catalogue.addOrder(With(PlainLensOrder(), {{u"STATUS"_s, u"S"_s}}));
    {
        TEingabemaske form(h.makeContext());
        OrderEntryState &s = form.entry().state();
        s.QAuftrag.auftnr = 501;
        s.QAuftrag.open(*h.catalogue.orders);
        whenModal(&form, [&] {
            QApplication::processEvents();
            auto *archive = qobject_cast<QPushButton *>(form.control(u"Archivieren"_s));
            ASSERT_TRUE(archive && archive->isVisible());
            archive->click();
            if (form.isVisible())
                form.done(QDialog::Rejected);
        });
        EXPECT_TRUE(form.StartEdit());
    }
    EXPECT_EQ(rows(h, u"ARCHIV"_s, u"AUFTNR = 501 AND ISDELETED = 0"_s), 1);
    EXPECT_EQ(rows(h, u"AUFTRAEGE"_s, u"AUFTNR = 501 AND ISDELETED = 1"_s), 1);
    EXPECT_EQ(h.reCalcs, 1);

    h.archive = true;
    TEingabemaske form(h.makeContext());
    OrderEntryState &s = form.entry().state();
    s.QAuftrag.table = u"ARCHIV"_s;
    s.QAuftrag.auftnr = 501;
    s.QAuftrag.open(*h.catalogue.orders);
    whenModal(&form, [&] {
        QApplication::processEvents();
        auto *remove = qobject_cast<QPushButton *>(form.control(u"Loeschen"_s));
        ASSERT_TRUE(remove && remove->isVisible());
        remove->click();
        if (form.isVisible())
            form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(form.StartEdit());
    EXPECT_EQ(rows(h, u"ARCHIV"_s, u"AUFTNR = 501 AND ISDELETED = 1"_s), 1);
    EXPECT_TRUE(h.box.shown().isEmpty());
}

} // namespace
