/*
 * Drives a TQVCalcControl through its dispatch calls and checks what a calculation result leaves
 * behind in the box and distance properties, the drill holes, the hint label and the pixels of the
 * picture. A test sets its inputs by name and then hands over a result as the CalcXML text, which
 * draws at once; drawCalc repeats the drawing from what is stored. The control keeps its values
 * between calls, so the table tests replace it for each case.
 */
#include "Controls.h"
#include "ErrorInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// A result for the right lens (and the left when asked) with a few grid points.
QString answer(const QString &status, bool left = false)
{
    // A thickness is depth2 less depth1, so the grid gives 3.75 - 1.0 = 2.75 at angle 0 and
    // diameter 40, and 2.0 - 1.0 = 1.00 at angle 90 and diameter 20. The hint test relies on these
    // figures.
    auto lens = [](const char *side) {
        return u"<lens side=\"%1\"><thickness><center><value>2.10</value></center>"
               "<edgeshape><min><value>1.10</value><axis>90</axis><radius>20</radius></min>"
               "<max><value>4.20</value><axis>0</axis><radius>25</radius></max></edgeshape></thickness>"
               "<data3Ditems><p><angle>0</angle><diameter>40</diameter><depth1>1.0</depth1><depth2>3.75</depth2></p>"
               "<p><angle>90</angle><diameter>20</diameter><depth1>1.0</depth1><depth2>2.0</depth2></p></data3Ditems>"
               "<opticalcenter><BCOCIN>0</BCOCIN><BCOCUP>0</BCOCUP><BCSGIN>0</BCSGIN><BCSGUP>0</BCSGUP>"
               "<FCOCIN>0</FCOCIN><FCOCUP>0</FCOCUP><FCSGIN>0</FCSGIN><FCSGUP>0</FCSGUP></opticalcenter></lens>"_s
            .arg(QString::fromLatin1(side));
    };
    return u"<TQCalcResult><SessionId>1</SessionId><status>%1</status>%2</TQCalcResult>"_s.arg(
        status, lens("RIGHT") + (left ? lens("LEFT") : QString()));
}

// The fixture holds one reference to the control and gives it back through the dispatch pointer,
// not with delete. Table tests call TearDown and SetUp themselves; the framework's own TearDown
// then releases the last control.
class CalcDrawing : public ::testing::Test
{
public:
    void SetUp() override { control = new TQVCalcControl(moduleInfo().classes[1]); }
    void TearDown() override { control->primaryDispatch()->Release(); }

    DispId id(const char *name)
    {
        DispId i = DISPID_UNKNOWN;
        EXPECT_EQ(control->GetIDsOfNames({QString::fromLatin1(name)}, 0, &i), S_OK) << name;
        return i;
    }
    HRESULT set(const char *name, const QVariant &value)
    {
        QVariantList args{value};
        return control->Invoke(id(name), 0, PropertyPut, args, nullptr);
    }
    QVariant get(const char *name)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(control->Invoke(id(name), 0, PropertyGet, args, &v), S_OK) << name;
        return v;
    }
    HRESULT drawCalc()
    {
        QVariantList none;
        return control->Invoke(339, 0, Method, none, nullptr);
    }
    const QImage &picture() { return control->form()->image()->picture(); }
    QLabel *hint() { return control->form()->thickHint(); }

    TQVCalcControl *control = nullptr;
};

bool isDark(QColor c)
{
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

} // namespace

TEST_F(CalcDrawing, WithoutAFrameTheBoxOfTheOrderedBlankIsWrittenBack)
{
    // With no frame size set, the box comes from the ordered diameter: 65 x 65, or 65 x 55 when
    // Elliptical is set, with a bridge of 20. In the first case R_PD is 10 + 32.5 + 2 = 44.5 and
    // both heights are 32.5 - 1 = 31.5; in the second the heights are 26.5.
    const struct
    {
        int elliptical;
        double A, B;
    } cases[] = {{0, 65, 65}, {1, 65, 55}};
    for (const auto &c : cases) {
        // The drawing writes into the input properties, so without a new control the second case
        // would start with the box of the first.
        TearDown();
        SetUp();
        for (auto [name, value] : std::initializer_list<std::pair<const char *, QVariant>>{
                 {"R_commercialcode", u"A1"_s}, {"R_diameter", u"65"_s}, {"Elliptical", c.elliptical},
                 {"GeoDec_X", 2.0}, {"GeoDec_Y", 1.0}, {"L_PD", 31.0}})
            ASSERT_EQ(set(name, value), S_OK) << name;
        ASSERT_EQ(set("CalcXML", answer(u"0"_s)), S_OK) << takeErrorInfo().toStdString();
        EXPECT_EQ(get("BoxingA").toDouble(), c.A);
        EXPECT_EQ(get("BoxingB").toDouble(), c.B);
        EXPECT_EQ(get("BoxingDBL").toDouble(), 20.0);
        EXPECT_EQ(get("R_PD").toDouble(), 20.0 / 2 + c.A / 2 + 2.0);
        EXPECT_EQ(get("L_PD").toDouble(), 31.0) << "a set distance stays";
        EXPECT_EQ(get("R_H").toDouble(), c.B / 2 - 1.0);
        EXPECT_EQ(get("L_H").toDouble(), c.B / 2 - 1.0);
    }
}

TEST_F(CalcDrawing, AFailedCalculationWritesItsCodesOnlyForCodesOtherThanZeroAndSix)
{
    const struct
    {
        const char *what;
        QString language;
        QString result; // empty: nothing set
        QString text;   // empty: no text
    } cases[] = {
        {"code 3, English", u"EN"_s, answer(u"3"_s), u"Calculation error (3 / 3)"_s},
        {"code 3, German", u"DE"_s, answer(u"3"_s), u"Berechnungsfehler (3 / 3)"_s},
        {"code 1, empty language", u""_s, answer(u"1"_s), u"Berechnungsfehler (1 / 1)"_s},
        {"code 4, AT", u"AT"_s, answer(u"4"_s), u"Berechnungsfehler (4 / 4)"_s},
        {"code 6: no readable answer", u"EN"_s, u"not xml"_s, {}},
        {"no result yet: code 0", u"EN"_s, {}, {}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(set("LanguageId", c.language), S_OK);
        // The property is left alone here, because setting an empty CalcXML counts as an
        // unreadable answer with code 6, not as the code 0 meant by this case.
        if (!c.result.isEmpty()) {
            ASSERT_EQ(set("CalcXML", c.result), S_OK);
        }
        ASSERT_EQ(drawCalc(), S_OK) << c.what << takeErrorInfo().toStdString();
        const QImage &image = picture();
        // The text is expected to start 100 pixels left of the middle, at mid-height. The strip
        // scanned is 20 rows high; last becomes its rightmost dark column, or stays -1 when
        // nothing was written there.
        const int x0 = image.width() / 2 - 100, y0 = image.height() / 2;
        int last = -1;
        for (int y = y0; y < y0 + 20; ++y)
            for (int x = x0 - 2; x < image.width(); ++x)
                if (isDark(image.pixelColor(x, y)))
                    last = std::max(last, x);
        if (c.text.isEmpty()) {
            EXPECT_EQ(last, -1) << c.what;
        } else {
            // the text starts at the place given and is as long as its words
            const int width = QFontMetrics(QFont()).horizontalAdvance(c.text);
            EXPECT_NEAR(last, x0 + width, 3) << c.what;
        }
        EXPECT_FALSE(hint()->isVisible()) << c.what;
        QString file = QString::fromLatin1(c.what);
        file.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"-"_s);
        image.save(artifactPath(u"calcerror-"_s + file + u".png"_s));
    }
}

TEST_F(CalcDrawing, ZoomZeroFailsTheDrawingWithItsMessageAndStoresNoNaN)
{
    ASSERT_EQ(set("R_commercialcode", u"A1"_s), S_OK);
    ASSERT_EQ(set("R_diameter", u"65"_s), S_OK);
    ASSERT_EQ(set("Zoom", 0.0), S_OK) << "without a result only the shapes are drawn";
    EXPECT_NE(set("CalcXML", answer(u"0"_s)), S_OK);
    EXPECT_TRUE(takeErrorInfo().contains(u"Zoom"_s));
    // The direct call must refuse the zoom as well; a division by zero could otherwise leave
    // infinities or NaN in the properties read below.
    EXPECT_NE(drawCalc(), S_OK);
    EXPECT_TRUE(takeErrorInfo().contains(u"Zoom"_s));
    for (const char *name : {"BoxingA", "BoxingB", "BoxingDBL", "R_PD", "R_H", "L_PD", "L_H"})
        EXPECT_TRUE(std::isfinite(get(name).toDouble())) << name;
    ASSERT_EQ(set("Zoom", 2.0), S_OK) << takeErrorInfo().toStdString();
}

TEST_F(CalcDrawing, TheDrawingWritesTheHoleThicknessAndTheHintShowsIt)
{
    ASSERT_EQ(set("R_commercialcode", u"A1"_s), S_OK);
    ASSERT_EQ(set("R_diameter", u"60"_s), S_OK);
    ASSERT_EQ(set("LanguageId", u"EN"_s), S_OK);
    QVariantList args{u"R"_s, 1, -20.0, 0.0, 2.0, 0.0, 0.0};
    ASSERT_EQ(control->Invoke(id("SetDrillhole"), 0, Method, args, nullptr), S_OK);

    // no result: entering shows nothing, moving changes nothing
    control->image1MouseEnter();
    control->image1MouseMove(QPoint(100, 100));
    EXPECT_TRUE(hint()->isHidden());
    EXPECT_TRUE(hint()->text().isEmpty());

    ASSERT_EQ(set("Zoom", 3.0), S_OK);
    ASSERT_EQ(set("CalcXML", answer(u"0"_s)), S_OK) << takeErrorInfo().toStdString();
    // The hole at x = -20 lies on radius 20, so it takes the grid point of angle 0 and diameter
    // 40. Hole number 1 is index 0.
    EXPECT_DOUBLE_EQ(control->drillHoles(true)[0].Thickness, 2.75);

    // the default frame: A = B = 60, bridge 20, PD 40, height 30 above the lower edge
    const QSize size = control->form()->image()->size();
    // At zoom 3 the lens centre lies 40 * 3 = 120 pixels right of the middle. The lower edge is 90
    // pixels below mid-height and the centre 90 above that edge, so the centre ends at mid-height.
    const int W = size.width(), H = size.height();
    const int yb = H / 2 + int(std::trunc(30 * 3.0));
    const QPoint centre(W / 2 + int(std::trunc(40 * 3.0)), yb - int(std::trunc(30 * 3.0)));
    control->image1MouseEnter();
    EXPECT_FALSE(hint()->isHidden());

    const struct
    {
        QPoint offset;
        QString caption;
    } moves[] = {
        {{-60, 0}, u"drill hole :  2.75 mm"_s},          // over the hole 20 mm left of the centre
        {{0, -30}, u"Ø 20 mm / 90 ° :  1.00 mm"_s},     // 10 mm straight above
        {{60, 0}, u"Ø 40 mm / 180 ° :  0.00 mm"_s},     // no data there
    };
    for (const auto &m : moves) {
        const QPoint at = centre + m.offset;
        control->image1MouseMove(at);
        EXPECT_EQ(hint()->text(), m.caption);
        EXPECT_FALSE(hint()->isHidden());
        const int width = hint()->fontMetrics().horizontalAdvance(m.caption);
        EXPECT_EQ(hint()->pos(), QPoint(at.x() - width / 2, at.y() - 20)) << m.caption.toStdString();
    }
    control->image1MouseLeave();
    EXPECT_TRUE(hint()->isHidden());
    control->image1MouseEnter();
    EXPECT_FALSE(hint()->isHidden());
    EXPECT_EQ(hint()->text(), moves[2].caption) << "the last caption until the next move";

    // a drawing without a result hides it
    QVariantList none;
    ASSERT_EQ(control->Invoke(id("ClearCalculation"), 0, Method, none, nullptr), S_OK);
    EXPECT_TRUE(hint()->isHidden());
    control->image1MouseEnter();
    EXPECT_TRUE(hint()->isHidden());
    picture().save(artifactPath(u"calcdrawing-cleared.png"_s));
}

TEST_F(CalcDrawing, CallsDuringTheErrorDrawingsEventProcessingAreRefused)
{
    // The result is stored before the timer is started, so the timer fires while drawCalc
    // processes events. If it did not fire, during would stay S_OK and the check would fail.
    ASSERT_EQ(set("CalcXML", answer(u"3"_s)), S_OK);
    HRESULT during = S_OK;
    QTimer::singleShot(0, [&] {
        QVariantList args{2.0};
        during = control->Invoke(232, 0, PropertyPut, args, nullptr); // Zoom
    });
    ASSERT_EQ(drawCalc(), S_OK);
    EXPECT_EQ(during, hr(0x8001010A));
    EXPECT_TRUE(takeErrorInfo().contains(u"busy"_s));
    EXPECT_EQ(set("Zoom", 2.0), S_OK) << "afterwards calls go through";
}

TEST_F(CalcDrawing, AResultIsDrawnIntoTheControlsPicture)
{
    for (auto [name, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"R_commercialcode", u"A1"_s}, {"L_commercialcode", u"B1"_s}, {"R_diameter", u"60"_s},
             {"L_diameter", u"60"_s}, {"Zoom", 3.0}, {"ShowThickGrid", 1}})
        ASSERT_EQ(set(name, value), S_OK) << name;
    ASSERT_EQ(set("CalcXML", answer(u"0"_s, true)), S_OK) << takeErrorInfo().toStdString();
    const QImage &image = picture();
    // the right blank around its centre (default frame: PD 40 mm, centre at the box height's middle)
    const QPoint centre(image.width() / 2 + 120, image.height() / 2);
    // The pixel is 50 away from the centre, inside the blank's radius of 30 * 3 = 90, and off both
    // axes.
    EXPECT_EQ(image.pixelColor(centre + QPoint(-40, 30)), QColor(0xA6, 0xCA, 0xF0));
    image.save(artifactPath(u"calcdrawing-result.png"_s));
}
