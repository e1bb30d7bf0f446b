/*
 * Hosts test controls in a ControlSite and checks what a form relies on: embedding the widget,
 * reaching members by name, id and interface, events whose arguments a receiver can change, errors
 * raised as ComError, and release. The tests share a fixture that registers the controls, then
 * create a site and work only through it. Failing calls go through resultOf, which turns a thrown
 * ComError into an HRESULT to compare. The control library's canUnloadNow shows whether a control
 * is still held: S_FALSE while one lives, S_OK once it is gone.
 */
#include "ComTestSupport.h"

#include "ControlSite.h"
#include "ErrorInfo.h"
#include "TestControls.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

class ControlSiteFixture : public ScratchRegistry
{
protected:
    void SetUp() override
    {
        ScratchRegistry::SetUp();
        registerBoth();
    }
};

using ControlSiteTest = ControlSiteFixture;
using ControlSiteForm = ControlSiteFixture;

// Gives S_OK when f returns, or the result of the ComError it throws. text is written only on a
// ComError, so after a call that succeeds it still holds the message of an earlier one. Other
// exceptions pass through to gtest.
HRESULT resultOf(const std::function<void()> &f, QString *text = nullptr)
{
    try {
        f();
    } catch (const ComError &e) {
        if (text)
            *text = e.message();
        return e.result();
    }
    return S_OK;
}

} // namespace

TEST_F(ControlSiteTest, EmbedsTheWidgetAndReachesMembersByNameIdAndSlot)
{
    ControlSite site;
    site.create(QString::fromLatin1(testcontrols::dualProgId));
    ASSERT_TRUE(site.hasControl());
    ASSERT_NE(site.controlWidget(), nullptr);
    EXPECT_EQ(site.controlWidget()->parentWidget(), &site);

    site.set(u"Caption"_s, u"über"_s);
    // The id must lead to the same property that was set by name.
    EXPECT_EQ(site.get(-518), QVariant(u"über"_s));
    auto dual = site.queryInterface<ITestDual>();
    QString caption;
    ASSERT_EQ(dual->get_Caption(&caption), S_OK);
    EXPECT_EQ(caption, u"über"_s);
    // The member is declared as Add; names are matched without regard to case.
    EXPECT_EQ(site.call(u"add"_s, {2, 3}), QVariant(5));
    // call writes by-reference arguments back into the list it is given, so the list needs a name
    // to be compared afterwards.
    QVariantList swap{u"a"_s, u"b"_s};
    site.call(u"Swap"_s, swap);
    EXPECT_EQ(swap, (QVariantList{u"b"_s, u"a"_s}));
}

TEST_F(ControlSiteTest, FormEventsReachTheSignalAndAReceiverMayChangeTheKey)
{
    ControlSite site;
    site.create(QString::fromLatin1(testcontrols::dualProgId));
    site.resize(240, 120);
    site.show();
    QList<int> ids;
    QObject::connect(&site, &ControlSite::controlEvent, [&](int id, QVariantList &args) {
        ids << id;
        // The signal passes its argument list by reference and the lambda runs inside the
        // emission, so the control sees the new value when the emission returns.
        if (id == testcontrols::OnKeyPress)
            args[0] = QVariant::fromValue(short('Z'));
    });
    QTest::mouseClick(site.controlWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(site.controlWidget(), Qt::Key_A, {}, 10);
    EXPECT_EQ(ids, (QList<int>{testcontrols::OnClick, testcontrols::OnKeyPress}));
    // 'q' goes in and 'Z' comes out, which only the receiver can have caused. ids is compared
    // before this call, since the receiver would add to it again.
    EXPECT_EQ(site.call(u"PressKey"_s, {'q'}), QVariant::fromValue(short('Z')));
}

TEST_F(ControlSiteTest, FailuresRaiseComErrorWithResultAndText)
{
    ControlSite site;
    QString text;
    EXPECT_EQ(resultOf([&] { site.create(u"No.Such.Control"_s); }, &text), REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(text.contains(u"No.Such.Control"_s));
    EXPECT_EQ(resultOf([&] { site.get(1); }), E_UNEXPECTED) << "no control yet";

    site.create(QString::fromLatin1(testcontrols::dualProgId));
    // Sets a known value, so that the refused text below can be shown to leave 8 in place.
    site.set(u"Counter"_s, 8);
    EXPECT_EQ(resultOf([&] { site.get(u"Nothing"_s); }, &text), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(resultOf([&] { site.set(u"Counter"_s, u"acht"_s); }, &text), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(text.contains(u"\"acht\""_s)) << text.toStdString();
    EXPECT_EQ(site.get(u"Counter"_s), QVariant(8));
    EXPECT_EQ(resultOf([&] { site.call(u"FailAfterChange"_s, {9}); }, &text), E_FAIL);
    // The text carries the 9 passed as argument, so it comes from the control and not from a
    // general text for E_FAIL.
    EXPECT_EQ(text, u"failed after setting the counter to 9"_s);
    EXPECT_EQ(resultOf([&] { site.queryInterface<DTestDisp>(); }), E_NOINTERFACE);
}

TEST_F(ControlSiteTest, AControlWhoseWidgetDiedAnswersUnexpected)
{
    ControlSite site;
    site.create(QString::fromLatin1(testcontrols::dualProgId));
    // Only the widget goes; the control object stays alive behind the site and has to refuse calls
    // made by name as well as through its interface.
    delete site.controlWidget();
    QString text;
    EXPECT_EQ(resultOf([&] { site.get(u"Caption"_s); }, &text), E_UNEXPECTED);
    EXPECT_TRUE(text.contains(u"no longer exists"_s));
    std::int32_t sum = 0;
    EXPECT_EQ(site.queryInterface<ITestDual>()->Add(1, 2, &sum), E_UNEXPECTED);
    // The direct interface call did not pass through resultOf, so error information it left behind
    // is taken here before a later call can pick it up.
    takeErrorInfo();
    site.release();
    EXPECT_EQ(library(ZK_TEST_DUAL_LIBRARY).canUnloadNow(), S_OK);
}

TEST_F(ControlSiteTest, ReleaseTakesTheWidgetBackBeforeTheControlGoes)
{
    const ComLoader::Library lib = library(ZK_TEST_DUAL_LIBRARY);
    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching a dead pointer.
    QPointer<QWidget> widget;
    {
        ControlSite site;
        site.create(QString::fromLatin1(testcontrols::dualClassText));
        widget = site.controlWidget();
        EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
        site.release();
        EXPECT_TRUE(widget.isNull()) << "the control deleted its own widget";
        EXPECT_TRUE(site.findChildren<QWidget *>().isEmpty());
        EXPECT_EQ(lib.canUnloadNow(), S_OK);
        // A released site can be used again; this second control is left for the destructor to
        // release at the end of the block.
        site.create(QString::fromLatin1(testcontrols::dualClassText));
    }
    EXPECT_EQ(lib.canUnloadNow(), S_OK) << "destroying the site releases its control";
}

TEST_F(ControlSiteForm, TwoControlsInAHostForm)
{
    QWidget form;
    form.setWindowTitle(u"Host form"_s);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(u"Two controls through their sites"_s));
    // Created without a parent: adding them to the form's layout makes the form their owner.
    auto *dual = new ControlSite;
    auto *disp = new ControlSite;
    layout->addWidget(dual);
    layout->addWidget(disp);
    dual->create(QString::fromLatin1(testcontrols::dualProgId));
    disp->create(QString::fromLatin1(testcontrols::dispProgId));
    dual->set(u"Caption"_s, u"Dual control"_s);
    // Red and blue are both C0, so the pixel check below holds whichever of the two comes first in
    // the number.
    dual->set(u"Color"_s, uint(0x00C0FFC0));
    dual->setMinimumSize(240, 120);
    disp->setMinimumSize(240, 60);
    form.resize(280, 240);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, waitCeilingMs()));
    const QImage shot = form.grab().toImage();
    const QString name = u"controlsite-form"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s;
    ASSERT_TRUE(shot.save(artifactPath(name)));
    // the dual control painted its colour where its site is
    const QPoint inDual = dual->mapTo(&form, QPoint(5, 5)) * shot.devicePixelRatio();
    // The picture counts device pixels, hence the scaling: at a ratio of 2, form point (16, 45) is
    // read at (32, 90).
    EXPECT_EQ(shot.pixelColor(inDual), QColor(0xC0, 0xFF, 0xC0));
}
