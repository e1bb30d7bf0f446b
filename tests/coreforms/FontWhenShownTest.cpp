#include "FontWhenShown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A memo given its font for its first showing looks, once shown, as one
// given the font at once, text set before and after; until then it keeps
// the font it had. One shown already takes the font at once.
TEST(FontWhenShown, AMemoShownLooksAsOneGivenItsFontAtOnce)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *atOnce = new QPlainTextEdit;
    auto *whenShown = new QPlainTextEdit;
    layout->addWidget(atOnce);
    layout->addWidget(whenShown);
    const QFont before = whenShown->font();
    atOnce->setFont(fixed);
    SetFontWhenShown(whenShown, fixed);
    QCoreApplication::sendPostedEvents(); // the event loop's pass that polishes new widgets
    QCoreApplication::processEvents();
    EXPECT_EQ(whenShown->font(), before);
    for (QPlainTextEdit *memo : { atOnce, whenShown }) {
        memo->setFixedSize(300, 120);
        memo->setFocusPolicy(Qt::NoFocus); // no cursor in either
        memo->setPlainText(u"Auftrag : 1 K-1001\n  PD: 32 mm"_s);
    }

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(whenShown->font(), atOnce->font());
    for (QPlainTextEdit *memo : { atOnce, whenShown })
        memo->appendPlainText(u"Stegbreite : 18,5 mm"_s);
    ASSERT_EQ(whenShown->size(), atOnce->size());
    EXPECT_EQ(whenShown->grab().toImage(), atOnce->grab().toImage());

    QFont larger = fixed;
    larger.setPixelSize(20);
    SetFontWhenShown(whenShown, larger);
    EXPECT_EQ(whenShown->font().pixelSize(), 20);
}

} // namespace
