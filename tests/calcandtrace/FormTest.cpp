/*
 * Drives the four controls inside the test process, first through their raw COM interfaces and
 * then through the site classes the program uses. Events travel from simulated input on the
 * control's widget through the advised connection point into a recording sink. The site tests
 * write properties and read them back, expect failed calls to arrive as ComError, and draw all
 * controls together on one form. The library is found through the registry file that the fixture
 * has set up.
 */
#include "CalcAndTraceFixture.h"

#include "CalcAndTraceSites.h"
#include "IControlWidget.h"
#include "ErrorInfo.h"
#include "TestSupport.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QTest>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// Records the id of each event in order of arrival. It lives on the test's stack, so its reference
// counts are constant and nothing deletes it; it has to outlive the control it is advised on.
class Sink final : public IDispatch
{
public:
    QList<DispId> ids;
    std::function<void(QVariantList &)> onKey;

    // Answers to whatever interface is asked for, since the events interface of each control has a
    // different id and arrives through Invoke alike.
    HRESULT QueryInterface(const Guid &, void **object) override
    {
        *object = static_cast<IDispatch *>(this);
        return S_OK;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return E_NOTIMPL; }
    HRESULT Invoke(DispId id, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *) override
    {
        ids << id;
        if (id == FormEvent::OnKeyPress && onKey)
            onKey(args);
        return S_OK;
    }
};

using Form = CalcAndTraceFixture;
using CalcAndTraceForm = CalcAndTraceFixture;

} // namespace

TEST_F(Form, FormEventsOfEveryControlReachTheSinkWithTheirIdsButNeverCreate)
{
    for (const char *progId : {TQVCalcProgId, TQVTraceProgId, TQVScreenShapeProgId, TQVShapeSizerProgId}) {
        SCOPED_TRACE(progId);
        Sink sink;
        ComPtr<IUnknown> object = ComLoader::create<IUnknown>(QString::fromLatin1(progId));
        ASSERT_TRUE(object);
        std::uint32_t cookie = 0;
        ASSERT_EQ(object.as<IConnectionPoint>()->Advise(&sink, &cookie), S_OK);
        QWidget *widget = nullptr;
        ASSERT_EQ(object.as<IControlWidget>()->GetWidget(&widget), S_OK);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget, waitCeilingMs()));
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
        // Enter and leave are sent by hand, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(widget, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
        QList<int> keys;
        sink.onKey = [&](QVariantList &args) {
            keys << args[0].toInt();
            // The arguments come by non-const reference, so a handler can write into them; the
            // key, 97 for 'a', is noted before zero takes its place.
            args[0] = 0;
        };
        QTest::keyClicks(widget, u"a"_s);
        // repaint() paints at once instead of queuing, so the paint event is recorded before the
        // object goes.
        widget->repaint();
        // Letting go of the object while the sink is still advised brings OnDestroy, which has to
        // be the last id in the list.
        object.reset();
        for (DispId id : {FormEvent::OnClick, FormEvent::OnDblClick, FormEvent::OnMouseEnter, FormEvent::OnMouseLeave,
                          FormEvent::OnPaint, FormEvent::OnKeyPress})
            EXPECT_TRUE(sink.ids.contains(id)) << id;
        EXPECT_EQ(keys, QList<int>{'a'});
        EXPECT_EQ(sink.ids.last(), FormEvent::OnDestroy);
        EXPECT_FALSE(sink.ids.contains(FormEvent::OnCreate));
    }
}

TEST_F(Form, TheProgramsWrappersAreTypedAndRaiseComError)
{
    TQVCalcSite calc;
    calc.createControl();
    EXPECT_EQ(calc.Zoom(), 1.0);
    calc.setZoom(1.75);
    calc.setR_commercialcode(u"A12345"_s);
    calc.setCalcUser(4711);
    EXPECT_EQ(calc.Zoom(), 1.75);
    EXPECT_EQ(calc.R_commercialcode(), u"A12345"_s);
    EXPECT_EQ(calc.CalcUser(), 4711);
    EXPECT_EQ(calc.get(-518), QVariant(u"TQVCalc"_s)) << "common members through the site";
    TQVTraceSite trace;
    trace.createControl();
    trace.DrawShape();
    // without an address and without install.ini the calculation says so
    qputenv("ZK4_PROGRAM_DIR", m_dir.path().toLocal8Bit());
    // ADD_FAILURE is reached only if the call returns without throwing; without it a silent
    // success would pass.
    try {
        trace.PDFShape(u"Titel"_s, u"K1"_s, u"Metall"_s);
        ADD_FAILURE() << "no PDF login";
    } catch (const ComError &e) {
        EXPECT_EQ(e.result(), E_FAIL);
        EXPECT_TRUE(e.message().startsWith(u"installation not configured: TracePdfManufacturer"_s))
            << e.message().toStdString();
    }
    try {
        calc.Calculate();
        ADD_FAILURE() << "no service address";
    } catch (const ComError &e) {
        EXPECT_TRUE(e.message().startsWith(u"installation not configured: CalcServiceHost1"_s)) << e.message().toStdString();
    }
    // The variable would outlast this test and point later ones in the same process to a folder
    // that is deleted with the fixture.
    qunsetenv("ZK4_PROGRAM_DIR");
    trace.setFlipSides(1);
    EXPECT_EQ(trace.FlipSides(), 1);
    TQVShapeSizerSite sizer;
    sizer.createControl();
    sizer.setLanguageId(u"DE"_s);
    EXPECT_EQ(sizer.LanguageId(), u"DE"_s);
    TQVScreenShapeSite capture;
    capture.createControl();
    capture.setBoxingA(52.5);
    EXPECT_EQ(capture.BoxingA(), 52.5);
}

TEST_F(CalcAndTraceForm, AHostFormWithAllFourControls)
{
    QWidget form;
    form.setWindowTitle(u"TQVCalcAndTrace"_s);
    auto *grid = new QGridLayout(&form);
    // Created without a parent: addWidget hands the sites to the form, which deletes them.
    auto *calc = new TQVCalcSite;
    auto *trace = new TQVTraceSite;
    auto *capture = new TQVScreenShapeSite;
    auto *sizer = new TQVShapeSizerSite;
    grid->addWidget(calc, 0, 0);
    grid->addWidget(trace, 0, 1);
    grid->addWidget(capture, 1, 0);
    grid->addWidget(sizer, 1, 1);
    calc->createControl();
    trace->createControl();
    capture->createControl();
    sizer->createControl();
    // The low byte is red: 0x00E0F0FF has red FF, green F0 and blue E0, the colour looked for in
    // the picture below.
    calc->set(u"Color"_s, uint(0x00E0F0FF));
    // At 380 by 240 or more, the point (200, 150) probed below lies inside the control.
    for (ControlSite *site : std::initializer_list<ControlSite *>{calc, trace, capture, sizer})
        site->setMinimumSize(380, 240);
    form.resize(780, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, waitCeilingMs()));
    const QImage shot = form.grab().toImage();
    ASSERT_TRUE(shot.save(artifactPath(u"calcandtrace-form"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s)));
    // mapTo gives logical coordinates but the picture is in device pixels: at a ratio of 2, a
    // point (210, 160) is found at (420, 320).
    const QPoint inCalc = calc->mapTo(&form, QPoint(200, 150)) * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(inCalc), QColor(0xFF, 0xF0, 0xE0)) << "OLE colours are 0x00BBGGRR";
}
