#include "AppOrderEntryDialogs.h"
#include "CalcControls.h"
#include "CalculationPage.h"
#include "GuiTestSupport.h"
#include "OrderEntryHarness.h"
#include "TGlas3D.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kScene = u"#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 0.55 0.7 0.95 } }\n"
                       "  geometry Cylinder { radius 3 height 0.6 } }\n"_s;

// The page on the harness with TEMP in a folder of the test.
class View3D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_temp = qgetenv("TEMP");
        qputenv("TEMP", temp.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing, so the null test restores both states exactly.
        if (m_temp.isNull())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", m_temp);
    }

    QTemporaryDir temp;

private:
    QByteArray m_temp;
};

} // namespace

// The program's 3D windows: a second click on a tab frees that tab's first
// window; the viewer gets the scene file by absolute path.
TEST_F(View3D, TheProgramsWindowOfATabIsReplacedAndFreed)
{
    QTemporaryDir bin;
    const QString viewer = bin.filePath(u"viewer"_s);
    // Each start appends one line with its arguments, so the number of newlines in the log is the
    // number of viewer starts.
    writeFileBytes(viewer, "#!/bin/sh\necho \"$@\" >> '" + bin.filePath(u"viewer.log"_s).toLocal8Bit() + "'\n");
    QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Declared before the harness and the entry, so it is destroyed after them; the context holds
    // only a pointer to it.
    AppOrderEntryDialogs app;
    app.viewer3D = viewer;
    OrderEntryHarness h;
    OrderEntryContext context = h.makeContext();
    context.dialogs = &app;
    OrderEntry entry(context);
    CalcControlsStandIn &calc = *entry.calcStandIn();
    calc.setResult(0, 324, kScene);
    calc.setResult(2, 324, kScene);

    entry.calculation().View3DClick(0);
    entry.calculation().View3DClick(2);
    // A QPointer turns null when its window is destroyed, which lets the count below tell freed
    // windows from living ones.
    QList<QPointer<TGlas3D>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<TGlas3D *>(w))
            windows.append(d);
    }
    ASSERT_EQ(windows.size(), 2);
    entry.calculation().View3DClick(0);
    int open = 0;
    for (const QPointer<TGlas3D> &w : windows)
        open += w ? 1 : 0;
    EXPECT_EQ(open, 1) << "the first tab's first window is freed, the third tab's stays";
    TGlas3D *newest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *d = qobject_cast<TGlas3D *>(w);
        // A freed window left a null entry in the list, so a new window is not mistaken for it
        // even if it reuses the same address.
        if (d && !windows.contains(d))
            newest = d;
    }
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(newest->isVisible());
    EXPECT_EQ(newest->windowTitle(), h.tr(u"INPUT_BT18"_s) + u" : "_s + h.tr(u"INPUT_PAGE04"_s));
    EXPECT_TRUE(QFileInfo(newest->ViewFile).isAbsolute());
    EXPECT_TRUE(newest->viewerStarted());
    // The viewer runs as a process of its own, so its log is polled; the clicks on tabs 0, 2 and 0
    // make three lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFileBytes(bin.filePath(u"viewer.log"_s)).count('\n') == 3; },
                                waitCeilingMs()));
    EXPECT_TRUE(readFileBytes(bin.filePath(u"viewer.log"_s)).contains(newest->ViewFile.toLocal8Bit()));
}

// The written scene as view3dscene renders it (real windows only: the
// viewer needs an X server).
TEST_F(View3D, TheSceneFileRendersWithView3dscene)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server";
    if (!QFileInfo(u"/usr/bin/view3dscene"_s).isExecutable())
        GTEST_SKIP() << "view3dscene is not installed";
    OrderEntryHarness h;
    h.entry->calcStandIn()->setResult(1, 324, kScene);
    h.entry->calculation().View3DClick(1);
    ASSERT_EQ(h.entry->dialogsStandIn()->shown3D.size(), 1);
    const QString scene = h.entry->dialogsStandIn()->shown3D[0]->sceneFile;
    const QString png = artifactPath(u"orderentry-calculation-3d.png"_s);
    // A picture left by an earlier run would otherwise pass the checks below even if the viewer
    // wrote nothing.
    QFile::remove(png);
    QProcess viewer;
    viewer.start(u"/usr/bin/view3dscene"_s, {scene, u"--screenshot"_s, u"0"_s, png});
    ASSERT_TRUE(viewer.waitForFinished(waitCeilingMs(60000)));
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().toStdString();
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    // The corner pixel stands for the background; a blank picture would have the same colour in
    // its middle and fail.
    const QRgb corner = shot.pixel(0, 0);
    EXPECT_NE(shot.pixel(shot.width() / 2, shot.height() / 2), corner) << "the lens is drawn in the middle";
}
