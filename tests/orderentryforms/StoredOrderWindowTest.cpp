#include "GuiTestSupport.h"
#include "Init.h"
#include "StoredOrderRows.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

// The list's edit action on the real window: the stored order is loaded,
// the window shows it modally in the mode of its status, and a picture of
// each mode is kept for a reader.
TEST(StoredOrderWindow, ALoadedOrderShowsInTheModeOfItsStatus)
{
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    for (const auto &[status, mode] : {std::pair{u"O"_s, 1}, std::pair{u"S"_s, 2}}) {
        SCOPED_TRACE(status.toStdString());
        Init::NewThickness = 1;
        OrderEntryHarness h;
        h.catalogue.addOrder(With(PlainLensOrder(), {{u"STATUS"_s, status}}));
        TEingabemaske form(h.makeContext());
        OrderEntryState &s = form.entry().state();
        s.QAuftrag.auftnr = 501;
        s.QAuftrag.open(*h.catalogue.orders);

        bool shown = false;
        whenModal(&form, [&] {
            QApplication::processEvents();
            shown = form.isVisible();
            EXPECT_EQ(s.Modus, mode);
            EXPECT_EQ(qobject_cast<QLineEdit *>(form.control(u"RSphaere"_s))->text(), u"-1,25"_s);
            EXPECT_EQ(qobject_cast<QLineEdit *>(form.control(u"kommtext"_s))->text(), u"Müller,Hans"_s);
            EXPECT_EQ(qobject_cast<QComboBox *>(form.control(u"LGlascode"_s))->currentText(),
                      u"Gleitsicht Komfort"_s);
            const QString path = artifactPath(u"orderentry-loaded-mode%1%2.png"_s.arg(mode).arg(suffix));
            EXPECT_TRUE(form.grab().toImage().save(path)) << path.toStdString();
            form.done(QDialog::Rejected);
        });
        EXPECT_TRUE(form.StartEdit());
        EXPECT_TRUE(shown);
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
}

// A row gone meanwhile: the operator is told which order, the window stays
// closed and the cursor is the normal one again.
TEST(StoredOrderWindow, AnOrderThatCannotBeLoadedIsNotShown)
{
    OrderEntryHarness h;
    OrderEntryContext context = h.makeContext();
    Qt::CursorShape cursor = Qt::WaitCursor;
    context.cursor = [&] { return cursor; };
    context.setCursor = [&](Qt::CursorShape shape) { cursor = shape; };
    TEingabemaske form(context);
    form.entry().state().QAuftrag.auftnr = 404;
    form.entry().state().QAuftrag.open(*h.catalogue.orders);
    bool shown = false;
    whenModal(&form, [&] {
        shown = form.isVisible();
        form.done(QDialog::Rejected);
    });
    EXPECT_FALSE(form.StartEdit());
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.startsWith(h.tr(u"LOADORDER_MSG01"_s).arg(404)))
        << h.box.shown()[0].text.toStdString();
    EXPECT_EQ(cursor, Qt::ArrowCursor);
}

} // namespace
