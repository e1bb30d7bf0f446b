// An order typed into the real order-entry window (offscreen) reaches the
// supplier's order document as it was typed, and a load and a second save
// change nothing of it.
#include "EnginesParam.h"
#include "FixedClock.h"
#include "FormInventory.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "OrderDocumentHeader.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "OrderItemWriter.h"
#include "SchemaCheck.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The data script of the golden documents: a stored tracer record of an
// ellipse, and the upload record it converts a stored shape to.
QString GoldenScript(const QStringList &arguments)
{
    QProcess script;
    script.start(u"python3"_s, QStringList{TransferDataPath(u"make_golden.py"_s)} + arguments);
    // A script that cannot start, does not end in time or returns a nonzero code is reported here
    // with its error output. The caller then gets an empty string.
    if (!script.waitForFinished(waitCeilingMs()) || script.exitCode() != 0) {
        ADD_FAILURE() << "make_golden.py: " << script.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLatin1(script.readAllStandardOutput()).trimmed();
}

// Drives a TEingabemaske on the harness's own database and reads the saved row back as a document.
// The names in Init are static and outlive a test, so the fixture swaps them in SetUp and puts
// them back in TearDown.
class OrderFormRoundTrip : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h{GetParam()};
    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 30))};
    // These three copies are taken when the fixture is built, before SetUp overwrites the
    // originals.
    QString programDir = Init::ProgramDir;
    QString supplier = Init::ActiveSupplier;
    QString config = Init::ConfigName;

    void SetUp() override
    {
        Init::NewThickness = 1;
        Init::ProgramDir = h.dir.path();
        // a supplier for whom the frame's model is written
        Init::ActiveSupplier = u"LUMA"_s;
        Init::ConfigName = u"LUMA"_s;
    }
    void TearDown() override
    {
        Init::ProgramDir = programDir;
        Init::ActiveSupplier = supplier;
        Init::ConfigName = config;
    }

    // As the operator types: a line edit key by key, a list's entry
    // chosen, a check box clicked; then the field is left.
    void type(TEingabemaske &form, const QString &name, const QString &text)
    {
        QWidget *widget = form.control(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setFocus();
            // With the old content selected, the first key replaces it instead of adding to it.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            const int index = combo->findText(text);
            // An editable list takes a text it has no entry for, typed key by key. For a list
            // without a line edit a missing entry is a test failure.
            if (index < 0 && combo->lineEdit()) {
                combo->lineEdit()->selectAll();
                QTest::keyClicks(combo->lineEdit(), text);
            } else {
                ASSERT_GE(index, 0) << name.toStdString() << " has no entry " << text.toStdString();
                combo->setCurrentIndex(index);
                // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so
                // it is sent by hand for the handlers that listen to it.
                emit combo->activated(index);
            }
        } else {
            FAIL() << name.toStdString() << " is no field to type into";
        }
        // The exit is reported to the control store directly, so the field's exit handling does
        // not depend on where the offscreen focus goes.
        form.entry().controls().operatorEvent(ControlStore::Event::Exit, name);
        // (a number the field's exit writes in its own form)
        if (qobject_cast<QComboBox *>(widget)) {
            EXPECT_EQ(form.entry().controls().text(name), text) << name.toStdString();
        }
    }
    void click(TEingabemaske &form, const QString &name)
    {
        auto *button = qobject_cast<QAbstractButton *>(form.control(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        // Handles the events the click has queued before the next step looks at the form.
        QApplication::processEvents();
    }

    // The document of the stored row as the sending run writes it (fixed
    // clock and environment).
    QString document(int auftnr)
    {
        const std::optional<OrderRowTerms> terms = OrderRowTerms::Read(*h.catalogue.orders, auftnr);
        // The function returns a value, so an ASSERT is not possible here: the failure is recorded
        // and an empty document returned.
        EXPECT_TRUE(terms.has_value());
        if (!terms)
            return {};
        OrderItemContext context;
        context.supplier = Init::ActiveSupplier;
        context.tracerType = u"TRC-7"_s;
        context.hasOption = CatalogueOrderOptions(*h.catalogue.lens, *h.catalogue.frame);
        context.tr = [this](const QString &key) { return h.tr(key); };
        B2bRezod::Document doc;
        int counter = 0;
        QString sent;
        WriteOrderItem(*terms, context, doc, counter, sent);
        // The counter starts at 0 and must stand at 2 after this single order.
        EXPECT_EQ(counter, 2);
        // The header and environment values are constants, so two documents written at different
        // moments can differ only in what the order row supplies.
        doc.header.customerNumber = u"4711"_s;
        doc.header.created = QDateTime(QDate(2026, 12, 18), QTime(10, 31));
        doc.header.softwareName = u"ZK4Connect"_s;
        doc.header.softwareVersion = u"01.12.2026"_s;
        doc.header.catalogueName = u"sf6"_s;
        doc.header.catalogueRelease = u"20261201"_s;
        doc.environment = B2bRezod::Environment{u"KASSE1"_s, QString(), u"optik"_s};
        return WriteB2bRezod(doc, SendingRunProfile());
    }
    int lastOrder()
    {
        // An empty table gives a NULL maximum, read as 0, which the caller's check for a positive
        // number catches. The count must be 1, so a second save that added a row instead of
        // changing the first one fails here.
        QSqlQuery q = h.catalogue.orders->exec(u"SELECT MAX(AUFTNR), COUNT(*) FROM AUFTRAEGE"_s);
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toInt(), 1);
        return q.value(0).toInt();
    }
};

TEST_P(OrderFormRoundTrip, TheTypedFrameShapeHolesAndEdgingReachTheDocumentUnchangedByALoad)
{
    // The width and height are the same as the box in the frame result below, so the shape and the
    // box measures agree.
    const QString traced = GoldenScript({u"shape"_s, u"52.3"_s, u"38.1"_s, u"400"_s});
    ASSERT_FALSE(traced.isEmpty());
    const QString drilled = h.tr(u"INPUT_CB0101"_s);
    int saved = 0;
    {
        TEingabemaske form(h.makeContext());
        // the frame of the frame database, traced before: its name, shape and box
        FrameDBResult frame;
        frame.accepted = true;
        frame.ShapeDataOMA = traced;
        frame.Boxing_A = u"52.30"_s;
        frame.Boxing_B = u"38.10"_s;
        frame.Steg = u"18.00"_s;
        frame.FrameMaterial = drilled;
        frame.Fassungsname = u"Anna 52"_s;
        // Has to be queued before the window runs: the click on LadenForm takes this result in
        // place of a real frame dialog.
        form.entry().dialogsStandIn()->queueFrameDB(frame);
        // The steps are only registered here. They run once NeuEingabemaske below has the window
        // open modally, so this call must come first.
        whenModal(&form, [&] {
            QApplication::processEvents();
            type(form, u"kommtext"_s, u"Weber"_s);
            type(form, u"EndKundenName"_s, u"Anna Weber"_s);
            for (const QString &side : {u"R"_s, u"L"_s}) {
                type(form, side + u"Glascode"_s, u"Einstärken 1.5"_s); // organic: it can be polished
                type(form, side + u"Durchm"_s, u"65"_s);
                type(form, side + u"Sphaere"_s, u"-2.00"_s);
                type(form, side + u"Zylinder"_s, u"0"_s);
            }
            // The box measures are not typed anywhere; the 52.3 and 38.1 expected in the document
            // come from the frame loaded by this click.
            click(form, u"LadenForm"_s);
            EXPECT_EQ(form.entry().state().Fassungsname, u"Anna 52"_s);
            // The numbers are typed with a decimal comma and must reach the document with a point:
            // 12,5 is written as 12.50, 2,2 as 2.2, and 3 stays 3.
            for (const auto &[name, text] :
                 {std::pair{u"FRPD_R"_s, u"32"_s}, {u"FRPD_L"_s, u"32"_s}, {u"FRH_R"_s, u"20"_s},
                  {u"FRH_L"_s, u"20"_s}, {u"DP1_R_X"_s, u"12,5"_s}, {u"DP1_R_Y"_s, u"3"_s},
                  {u"DP1_R_DM"_s, u"2,2"_s}, {u"DP1_L_X"_s, u"12,5"_s}, {u"DP1_L_Y"_s, u"3"_s},
                  {u"DP1_L_DM"_s, u"2,2"_s}})
                type(form, name, text);
            // Entries are chosen by the text of their translation keys, so new wording does not
            // break the test. They end up in the document as ONSHAPE, BEVEL, RELATION, 0.3 and
            // MEDIUM.
            type(form, u"EdgingType"_s, h.tr(u"INPUT_CB0202"_s));
            type(form, u"BevelType"_s, h.tr(u"INPUT_CB0401"_s));
            type(form, u"EdgingPosType"_s, h.tr(u"INPUT_CB0502"_s));
            type(form, u"EdgingPosTypeValue"_s, h.tr(u"INPUT_CB0603"_s));
            type(form, u"EdgingChamfer"_s, h.tr(u"INPUT_CB0302"_s));
            auto *polish = qobject_cast<QCheckBox *>(form.control(u"EdgingPolish"_s));
            ASSERT_NE(polish, nullptr);
            // A click toggles the box, so one that is already checked must be left alone.
            if (!polish->isChecked())
                polish->click();
            EXPECT_TRUE(form.entry().controls().checked(u"EdgingPolish"_s));
            EXPECT_TRUE(form.grab().toImage().save(artifactPath(u"transfer-round-trip-typed.png"_s)));
            form.entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
            QApplication::processEvents();
            EXPECT_TRUE(form.grab().toImage().save(artifactPath(u"transfer-round-trip-typed-frame.png"_s)));
            click(form, u"OK"_s);
            // If OK refused to save, the window is still open and its modal loop would never
            // return. The first message shown is reported and the window closed by force, so the
            // test fails instead of hanging.
            if (form.isVisible()) {
                ADD_FAILURE() << "the window stayed open: "
                              << h.box.shown().value(0).caption.toStdString() << " | "
                              << h.box.shown().value(0).text.toStdString();
                form.done(QDialog::Rejected);
            }
        });
        // Blocks until the window closes; the row is in the table only after that.
        form.NeuEingabemaske(false, false);
        saved = lastOrder();
    }
    ASSERT_GT(saved, 0);
    const QString written = document(saved);
    writeFileBytes(artifactPath(u"transfer-round-trip-first.xml"_s), written.toUtf8());
    const SchemaVerdict verdict = CheckAgainstSchema(written.toUtf8());
    EXPECT_TRUE(verdict.valid) << verdict.errors.toStdString();
    // Drops white space between tags only, so the expected fragments can be written without the
    // document's indentation while blanks inside a value, as in Anna 52, remain.
    static const QRegularExpression indentation(u">\\s+<"_s);
    const QString first = QString(written).replace(indentation, u"><"_s);

    // what was typed, in the document
    EXPECT_EQ(first.count(u"<ShapeDataSource>Anna 52</ShapeDataSource>"_s), 2) << first.toStdString();
    EXPECT_TRUE(first.contains(u"<material>DRILLED</material><model>Anna 52</model><shape>"_s));
    EXPECT_TRUE(first.contains(u"<boxWidth>52.3</boxWidth><boxHeight>38.1</boxHeight>"
                               "<distanceBetweenLenses>18</distanceBetweenLenses>"_s));
    // Both sides were typed with the same hole, so the same fragment is expected for each.
    for (const QString &side : {u"RIGHT"_s, u"LEFT"_s})
        EXPECT_TRUE(first.contains(u"<drillHoles side=\""_s + side
                                   + u"\"><cDrillHole><point><x>12.50</x><y>3</y></point>"
                                     "<diameterHole>2.2</diameterHole></cDrillHole></drillHoles>"_s))
            << side.toStdString();
    EXPECT_TRUE(first.contains(u"<edging edgingType=\"ONSHAPE\"><bevel><type>BEVEL</type>"
                               "<position posType=\"RELATION\">0.3</position></bevel><polish>true</polish>"
                               "<chamfer position=\"FRONT\">MEDIUM</chamfer></edging>"_s))
        << first.toStdString();
    // the traced shape: the upload record the script converts the frame's stored shape to
    static const QRegularExpression binaries(u"<binaries format=\"OMA3.02\">([0-9A-F]+)</binaries>"_s);
    const QRegularExpressionMatch match = binaries.match(first);
    ASSERT_TRUE(match.hasMatch());
    // The expected record is computed by the script from the same traced shape, the lens distance
    // and the frame name, independently of the code under test.
    EXPECT_EQ(match.captured(1), GoldenScript({u"upload"_s, traced, u"18"_s, u"Anna 52"_s}));

    // loaded into the window as the list's edit opens it and saved again
    {
        // A new window on the same database: whatever it shows was loaded from the saved row, not
        // left over from typing.
        TEingabemaske form(h.makeContext());
        OrderEntryState &s = form.entry().state();
        // The order number selects the row that open() loads, and the state has to be complete
        // before StartEdit runs the window.
        s.QAuftrag.auftnr = saved;
        s.QAuftrag.open(*h.catalogue.orders);
        s.Modus = 1;
        whenModal(&form, [&] {
            QApplication::processEvents();
            EXPECT_EQ(form.entry().controls().text(u"DP1_R_DM"_s).toDouble(), 2.2);
            click(form, u"OK"_s);
            if (form.isVisible()) {
                ADD_FAILURE() << "the window stayed open: " << h.box.shown().value(0).text.toStdString();
                form.done(QDialog::Rejected);
            }
        });
        EXPECT_TRUE(form.StartEdit());
    }
    // The same number and still a single row: the second save changed the order and did not add
    // another.
    EXPECT_EQ(lastOrder(), saved);
    const QString second = document(saved);
    writeFileBytes(artifactPath(u"transfer-round-trip-second.xml"_s), second.toUtf8());
    // Compared with the full text, indentation included, so a value that a load rounds, reformats
    // or loses shows up even where the fragments above do not look.
    EXPECT_EQ(second.toStdString(), written.toStdString());
}

ZK_ON_BOTH_ENGINES(OrderFormRoundTrip);

} // namespace
