// The program's order entry and frame database, as CreateForms makes them,
// tracing from the simulator through the built tracer control that the
// workstation's section points at.

#include "CalcAndTraceSites.h"
#include "ComLoader.h"
#include "FormInventory.h"
#include "Forms.h"
#include "FrameStore.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "ShapeStorage.h"
#include "TEingabemaske.h"
#include "TFrameDB.h"
#include "TFrameData.h"
#include "TestSupport.h"
#include "TracerAtSimulator.h"
#include "TracerSim.h"
#include "Translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
class TracingInTheProgram : public FormsFixture
{
protected:
    void prepareFolder() override
    {
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        qputenv("ZK4_COM_REGISTRY", path(u"com-registry.ini"_s).toLocal8Bit());
        com::ComLoader::Library lib;
        ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_QINTRA_LIBRARY), &lib), com::S_OK);
        ASSERT_EQ(lib.registerServer(), com::S_OK);
        PointTracerAtSimulator(m_sim, dir.path());
    }
    void TearDown() override
    {
        FormsFixture::TearDown();
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }

    TracerSim m_sim;
    QByteArray m_previous;
};

TEST_F(TracingInTheProgram, TracePressedOnTheFormDrawsTheTracedShape)
{
    ControlStore &c = Eingabemaske->entry().controls();
    QImage drawn;
    QString memo, mark, caption;
    double boxA = 0;
    whenModal(Eingabemaske, [&] {
        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        auto *trace = qobject_cast<QPushButton *>(Eingabemaske->control(u"Trace"_s));
        if (!trace) {
            ADD_FAILURE() << "no Trace button";
            Eingabemaske->done(QDialog::Rejected);
            return;
        }
        caption = trace->text();
        EXPECT_TRUE(QTest::qWaitFor([&] { return trace->isVisible(); }, waitCeilingMs()));
        // as the operator's press (a synthesized mouse press may miss a button scrolled out of view)
        trace->click();
        // the tracer speaks once the control has opened its line and waits for it
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.text(u"Memo1"_s).contains(u"( 8 )"_s); }, waitCeilingMs()))
            << c.text(u"Memo1"_s).toStdString();
        TracerSim::makeGoFile(m_sim.goFile());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Eingabemaske->entry().state().Fassungsname == u"FromTracer"; }, waitCeilingMs()))
            << c.text(u"Memo1"_s).toStdString() << " / " << box.shown().value(0).text.toStdString();
        QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        QApplication::processEvents();
        if (QGuiApplication::platformName() == u"xcb"_s) {
            // under X the screenshot is what the server shows: the window is wholly on the screen
            EXPECT_TRUE(Eingabemaske->screen()->geometry().contains(Eingabemaske->frameGeometry()))
                << "window at " << Eingabemaske->frameGeometry().x() << ", " << Eingabemaske->frameGeometry().y();
        }
        drawn = paintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"orderentry-traced-shape%1.png"_s.arg(
                                                     qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        memo = c.text(u"Memo1"_s);
        mark = Eingabemaske->entry().state().Fassungsname;
        boxA = Eingabemaske->entry().state().Boxing_A;
        Eingabemaske->done(QDialog::Rejected);
    });
    Eingabemaske->NeuEingabemaske(false, false);

    EXPECT_TRUE(m_sim.finish()) << m_sim.errors().toStdString();
    EXPECT_TRUE(caption.contains(u"Generic OMA Tracer"_s)) << caption.toStdString();
    EXPECT_EQ(mark, u"FromTracer"_s);
    EXPECT_TRUE(memo.contains(u"Data successfully received. ( 9 ) "_s)) << memo.toStdString();
    EXPECT_GT(boxA, 40);
    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 255, 0)), 200) << "both outlines of the traced record";
    EXPECT_TRUE(logLines().contains(u"Data successfully received. ( 9 ) "_s));
}

// The frame database dialog of the main window's button stores the trace
// in the customer frame file and as an OMA file.
TEST_F(TracingInTheProgram, TheFrameDatabaseStoresTheTraceAsFrameAndOmaFile)
{
    ASSERT_TRUE(FrameDB);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"oma"_s));
    TFrameData *data = FrameDB->frameData();
    data->pickFolder = [this](QWidget *, const QString &) { return path(u"oma"_s); };
    QString memo;
    bool traceEnabled = false;
    whenModal(FrameDB, [&] {
        auto *trace = FrameDB->findChild<QPushButton *>(u"TraceIt"_s);
        ASSERT_TRUE(trace);
        traceEnabled = trace->isEnabled();
        whenModal(data, [&] {
            data->findChild<QLineEdit *>(u"EDFassungsname"_s)->setText(u"Sim"_s);
            data->findChild<QLineEdit *>(u"EDFassungsmodell"_s)->setText(u"S1"_s);
            data->findChild<QComboBox *>(u"LBFrameMaterial"_s)->setCurrentIndex(1);
            data->findChild<QCheckBox *>(u"CheckBox2"_s)->click();
            data->findChild<QPushButton *>(u"BTSave"_s)->click();
        });
        trace->click();
        auto *memoBox = FrameDB->findChild<QPlainTextEdit *>(u"Memo1"_s);
        // the tracer speaks once the control has opened its line and waits for it
        EXPECT_TRUE(QTest::qWaitFor([&] { return memoBox->toPlainText().contains(u"( 8 )"_s); }, waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        TracerSim::makeGoFile(m_sim.goFile());
        EXPECT_TRUE(QTest::qWaitFor([&] { return FrameDB->store().customerCount() == 1; }, waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        EXPECT_TRUE(waitShownOnScreen(FrameDB));
        EXPECT_TRUE(saveScreenshot(FrameDB, artifactPath(u"frame-database-traced%1.png"_s.arg(
                                                qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        memo = memoBox->toPlainText();
        FrameDB->findChild<QPushButton *>(u"Cancel"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton042"_s)->click();

    EXPECT_TRUE(m_sim.finish()) << m_sim.errors().toStdString();
    EXPECT_TRUE(traceEnabled);
    EXPECT_TRUE(memo.contains(u"Data successfully received. ( 9 ) "_s)) << memo.toStdString();
    FrameStore store = FrameStore::forProgram();
    store.load();
    ASSERT_EQ(store.customerCount(), 1);
    const FrameItem item = store.customerItem(0);
    EXPECT_EQ(item.framename, u"Sim"_s);
    EXPECT_EQ(item.shape128.size(), 524);
    EXPECT_GT(item.boxingA.toDouble(), 40);
    EXPECT_TRUE(UnscrambleHex(item.binaries.toLatin1()).contains("TRCFMT=3;1000;E;R;F"));
    EXPECT_EQ(store.frameNames(), QStringList{u"Sim"_s});
    QFile oma(path(u"oma/Sim S1.OMA"_s));
    ASSERT_TRUE(oma.open(QIODevice::ReadOnly));
    EXPECT_TRUE(oma.readAll().startsWith("FMFR=ZK4 Connect\r\nFRAM=Sim\r\n"));
    EXPECT_EQ(box.shown().last().text, GetTranslation(u"FRAMEDB_MSG02"_s));

    // the trace control of the other library reads the stored record as the box the item holds
    com::ComLoader::Library calc;
    ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY), &calc), com::S_OK);
    ASSERT_EQ(calc.registerServer(), com::S_OK);
    calcandtrace::TQVTraceSite reader;
    reader.createControl();
    reader.setTracerBinary(item.binaries);
    reader.DrawShape();
    EXPECT_NEAR(reader.BoxingA(), StrToFloatSafe(item.boxingA), 0.1);
    EXPECT_NEAR(reader.BoxingB(), StrToFloatSafe(item.boxingB), 0.1);
}

} // namespace
