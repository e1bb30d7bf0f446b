// The program's order entry and frame database, as CreateForms makes them,
// tracing from the simulator through the built tracer control that the
// workstation's section points at.

#include "CalcAndTraceSites.h"
#include "ComLoader.h"
#include "FormInventory.h"
#include "Forms.h"
#include "FrameStore.h"
#include "FrameTestShapes.h"
#include "GenericOmaSession.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "ShapeStorage.h"
#include "TEingabemaske.h"
#include "TFrameDB.h"
#include "TFrameData.h"
#include "TestSupport.h"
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
        // COM5 is a link that each simulator of a test points at its line
        QFile ini(path(u"TqvQintra.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[TqvQintra]\r\nCOM5=" + path(u"tracer-line"_s).toLocal8Bit() + "\r\n");
        setIni(u"TracerModell"_s, u"100"_s, u"KASSE1"_s);
        setIni(u"TracerPort"_s, u"COM5"_s, u"KASSE1"_s);
    }
    void TearDown() override
    {
        FormsFixture::TearDown();
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }

    // A simulator for the next session, on the line the control's COM5 leads to.
    TracerSim &startSim(const std::function<SimScript(const QString &goFile)> &script = GenericOmaSession)
    {
        m_sims.push_back(std::make_unique<TracerSim>());
        TracerSim &sim = *m_sims.back();
        EXPECT_TRUE(sim.startPty(script(sim.goFile())));
        QFile::remove(path(u"tracer-line"_s));
        EXPECT_TRUE(QFile::link(sim.hostDevice(), path(u"tracer-line"_s)));
        return sim;
    }
    TracerSim &sim() { return *m_sims.back(); }

    // The frame database's session from the trace button to the stored
    // frame: the data dialog answered with the name, model and the OMA
    // box; the tracer speaks once the control has opened its line and
    // waits for it.
    void traceIntoFrameDB(const QString &name, const QString &model, int storedBefore)
    {
        TFrameData *data = FrameDB->frameData();
        auto *memoBox = FrameDB->findChild<QPlainTextEdit *>(u"Memo1"_s);
        const qsizetype prompts = memoBox->toPlainText().count(u"( 8 )"_s);
        whenModal(data, [&] {
            data->findChild<QLineEdit *>(u"EDFassungsname"_s)->setText(name);
            data->findChild<QLineEdit *>(u"EDFassungsmodell"_s)->setText(model);
            data->findChild<QComboBox *>(u"LBFrameMaterial"_s)->setCurrentIndex(1);
            data->findChild<QCheckBox *>(u"CheckBox2"_s)->click();
            data->findChild<QPushButton *>(u"BTSave"_s)->click();
        });
        FrameDB->findChild<QPushButton *>(u"TraceIt"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return memoBox->toPlainText().count(u"( 8 )"_s) > prompts; },
            waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        TracerSim::makeGoFile(sim().goFile());
        EXPECT_TRUE(QTest::qWaitFor([&] { return FrameDB->store().customerCount() == storedBefore + 1; },
            waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
    }

    std::vector<std::unique_ptr<TracerSim>> m_sims;
    QByteArray m_previous;
};

TEST_F(TracingInTheProgram, TracePressedOnTheFormDrawsTheTracedShape)
{
    startSim();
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
        TracerSim::makeGoFile(sim().goFile());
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

    EXPECT_TRUE(sim().finish()) << sim().errors().toStdString();
    EXPECT_TRUE(caption.contains(u"Generic OMA Tracer"_s)) << caption.toStdString();
    EXPECT_EQ(mark, u"FromTracer"_s);
    EXPECT_TRUE(memo.contains(u"Data successfully received. ( 9 ) "_s)) << memo.toStdString();
    EXPECT_GT(boxA, 40);
    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 255, 0)), 200) << "both outlines of the traced record";
    EXPECT_TRUE(logLines().contains(u"Data successfully received. ( 9 ) "_s));
}

// The frame database dialog of the main window's button stores the trace
// in the customer frame file and as an OMA file; a second trace under the
// same name adds a second frame and extends that OMA file.
TEST_F(TracingInTheProgram, TheFrameDatabaseStoresTheTraceAsFrameAndOmaFile)
{
    ASSERT_TRUE(FrameDB);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"oma"_s));
    FrameDB->frameData()->pickFolder = [this](QWidget *, const QString &) { return path(u"oma"_s); };
    QString memo;
    bool traceEnabled = false;
    QByteArray firstOma;
    whenModal(FrameDB, [&] {
        traceEnabled = FrameDB->findChild<QPushButton *>(u"TraceIt"_s)->isEnabled();
        startSim();
        traceIntoFrameDB(u"Sim"_s, u"S1"_s, 0);
        EXPECT_TRUE(sim().finish()) << sim().errors().toStdString();
        QFile oma(path(u"oma/Sim S1.OMA"_s));
        if (oma.open(QIODevice::ReadOnly))
            firstOma = oma.readAll();
        EXPECT_TRUE(waitShownOnScreen(FrameDB));
        EXPECT_TRUE(saveScreenshot(FrameDB, artifactPath(u"frame-database-traced%1.png"_s.arg(
                                                qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        startSim();
        traceIntoFrameDB(u"Sim"_s, u"S1"_s, 1);
        EXPECT_TRUE(sim().finish()) << sim().errors().toStdString();
        memo = FrameDB->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText();
        FrameDB->findChild<QPushButton *>(u"Cancel"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton042"_s)->click();

    EXPECT_TRUE(traceEnabled);
    EXPECT_EQ(memo.count(u"Data successfully received. ( 9 ) "_s), 2) << memo.toStdString();
    FrameStore store = FrameStore::forProgram();
    store.load();
    ASSERT_EQ(store.customerCount(), 2);
    const FrameItem item = store.customerItem(0);
    EXPECT_EQ(item.framename, u"Sim"_s);
    EXPECT_EQ(item.shape128.size(), 524);
    EXPECT_GT(item.boxingA.toDouble(), 40);
    EXPECT_TRUE(UnscrambleHex(item.binaries.toLatin1()).contains("TRCFMT=3;1000;E;R;F"));
    EXPECT_EQ(store.customerItem(1).binaries, item.binaries) << "the same trace twice";
    EXPECT_EQ(store.frameNames(), QStringList{u"Sim"_s});

    // the second record follows the first, which stays as it was
    ASSERT_TRUE(firstOma.startsWith("FMFR=ZK4 Connect\r\nFRAM=Sim\r\n")) << firstOma.left(80).toStdString();
    EXPECT_EQ(firstOma.count("FMFR="), 1);
    QFile oma(path(u"oma/Sim S1.OMA"_s));
    ASSERT_TRUE(oma.open(QIODevice::ReadOnly));
    const QByteArray both = oma.readAll();
    EXPECT_EQ(both, firstOma + firstOma);
    EXPECT_EQ(QDir(path(u"oma"_s)).entryList(QDir::Files), QStringList{u"Sim S1.OMA"_s});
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

// The tracer's line goes away in the middle of a session: the memo shows
// the control's failure, nothing is stored, and the next trace works.
TEST_F(TracingInTheProgram, ALineLostInMidSessionStoresNothingAndTheNextTraceWorks)
{
    ASSERT_TRUE(FrameDB);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"oma"_s));
    FrameDB->frameData()->pickFolder = [this](QWidget *, const QString &) { return path(u"oma"_s); };
    QString memoAfterLoss;
    bool traceEnabledAfterLoss = false;
    int storedAfterLoss = -1;
    qsizetype boxesAfterLoss = -1;
    whenModal(FrameDB, [&] {
        auto *memoBox = FrameDB->findChild<QPlainTextEdit *>(u"Memo1"_s);
        // the tracer asks for the session's start, takes the answer and is gone
        startSim([](const QString &go) {
            return SimScript()
                .waitFile(go, waitCeilingMs(60000) / 1000.0)
                .sendFrame("REQ=INI\r\n")
                .expectAck()
                .expectFrame({}, "ACK", "any");
        });
        FrameDB->findChild<QPushButton *>(u"TraceIt"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return memoBox->toPlainText().contains(u"( 8 )"_s); }, waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        TracerSim::makeGoFile(sim().goFile());
        EXPECT_TRUE(QTest::qWaitFor([&] { return memoBox->toPlainText().contains(u"INI requested ( 12 )"_s); },
            waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        EXPECT_TRUE(sim().finish()) << sim().errors().toStdString();
        sim().dropLine();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return memoBox->toPlainText().contains(u"Tracefunction stopped with error! ( -999 )"_s); },
            waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        memoAfterLoss = memoBox->toPlainText();
        traceEnabledAfterLoss = FrameDB->findChild<QPushButton *>(u"TraceIt"_s)->isEnabled();
        storedAfterLoss = FrameDB->store().customerCount();
        boxesAfterLoss = box.shown().size();

        startSim();
        traceIntoFrameDB(u"Again"_s, {}, 0);
        EXPECT_TRUE(sim().finish()) << sim().errors().toStdString();
        FrameDB->findChild<QPushButton *>(u"Cancel"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton042"_s)->click();

    EXPECT_FALSE(memoAfterLoss.contains(u"( 9 )"_s)) << memoAfterLoss.toStdString();
    EXPECT_TRUE(traceEnabledAfterLoss);
    EXPECT_EQ(storedAfterLoss, 0);
    EXPECT_EQ(boxesAfterLoss, 0) << "a failed session only reaches the memo";
    FrameStore store = FrameStore::forProgram();
    store.load();
    ASSERT_EQ(store.customerCount(), 1);
    EXPECT_EQ(store.customerItem(0).framename, u"Again"_s);
    EXPECT_EQ(QDir(path(u"oma"_s)).entryList(QDir::Files), QStringList{u"Again.OMA"_s});
}

// The workstation's tracer model "ESSIBOX" runs the control's generic OMA
// driver in its test mode: the tracer's message comes from the file
// test.oma in the program folder, no line is opened, and the shape is
// stored as from a tracer; without the file the session fails.
TEST_F(TracingInTheProgram, TheTestModeTracesFromTheTestFileOfTheProgramFolder)
{
    ASSERT_TRUE(FrameDB);
    setIni(u"TracerModell"_s, u"999"_s, u"KASSE1"_s);
    QString memo;
    int storedWithoutFile = -1;
    whenModal(FrameDB, [&] {
        auto *memoBox = FrameDB->findChild<QPlainTextEdit *>(u"Memo1"_s);
        auto *trace = FrameDB->findChild<QPushButton *>(u"TraceIt"_s);
        trace->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return memoBox->toPlainText().contains(u"( -999 )"_s); }, waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        storedWithoutFile = FrameDB->store().customerCount();

        writeFileBytes(path(u"test.oma"_s), '\x1c' + OvalTrace() + "\x1e\x1d");
        TFrameData *data = FrameDB->frameData();
        whenModal(data, [&] {
            data->findChild<QLineEdit *>(u"EDFassungsname"_s)->setText(u"Testmode"_s);
            data->findChild<QComboBox *>(u"LBFrameMaterial"_s)->setCurrentIndex(2);
            data->findChild<QPushButton *>(u"BTSave"_s)->click();
        });
        trace->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return FrameDB->store().customerCount() == 1; }, waitCeilingMs()))
            << memoBox->toPlainText().toStdString();
        memo = memoBox->toPlainText();
        FrameDB->findChild<QPushButton *>(u"Cancel"_s)->click();
    });
    Hauptform->button(u"AdvGlowButton042"_s)->click();

    EXPECT_EQ(storedWithoutFile, 0);
    EXPECT_TRUE(memo.contains(u"Error in OMA prot -30 ( -30 ) "_s)) << memo.toStdString();
    EXPECT_TRUE(memo.contains(u"Read Test.oma ... ( 42 ) "_s)) << memo.toStdString();
    EXPECT_TRUE(memo.contains(u"999 COM5,"_s)) << "the settings line: " << memo.toStdString();
    EXPECT_FALSE(memo.contains(u"Opening serial port. ( 5 )"_s)) << "no line in test mode";
    EXPECT_FALSE(memo.contains(u"( 8 )"_s)) << "no prompt in test mode";
    FrameStore store = FrameStore::forProgram();
    store.load();
    ASSERT_EQ(store.customerCount(), 1);
    const FrameItem item = store.customerItem(0);
    EXPECT_EQ(item.framename, u"Testmode"_s);
    // the oval of the file: 50 by 40 mm
    EXPECT_NEAR(StrToFloatSafe(item.boxingA), 50.0, 0.1);
    EXPECT_NEAR(StrToFloatSafe(item.boxingB), 40.0, 0.1);
}

} // namespace
