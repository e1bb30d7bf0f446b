// The program's order entry, as CreateForms makes it, tracing from the
// simulator through the built tracer control that the workstation's
// section points at.

#include "ComLoader.h"
#include "FormInventory.h"
#include "Forms.h"
#include "FrameTestShapes.h"
#include "GenericOmaSession.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "TracerSim.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTest>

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
        ASSERT_TRUE(m_sim.startPty(GenericOmaSession()));
        QFile ini(path(u"TqvQintra.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[TqvQintra]\r\nCOM5=" + m_sim.hostDevice().toLocal8Bit() + "\r\n");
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

} // namespace
