/*
 * Checks how the inputs of a TQVCalcControl are stored and what they turn into: the request
 * document of a calculation, the ordered diameter, the shape tables, the drill holes and the
 * NeedToRecalc flag. Values go in through Invoke, as from a host, and are read back as properties
 * or from the control object itself. The request is checked at the receiving end: SupplierSim
 * records the call, and its hex parameter is decoded and compared with a stored document.
 */
#include "CalcRequest.h"
#include "DigiShape.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "Controls.h"
#include "ErrorInfo.h"
#include "DataHelpers.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <functional>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// The document without comments and with two blanks of indentation, so
// that two documents compare by their elements, attributes and texts.
QString normalized(const QString &xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
    std::function<void(QDomNode)> dropComments = [&](QDomNode n) {
        for (QDomNode c = n.firstChild(); !c.isNull();) {
            // The sibling is fetched first, because a removed node no longer leads to the next
            // one.
            QDomNode next = c.nextSibling();
            if (c.isComment())
                n.removeChild(c);
            else
                dropComments(c);
            c = next;
        }
    };
    dropComments(doc);
    return doc.toString(2);
}

QString digiShape(int points, double radius)
{
    QString xml = u"<DigiShape><items>"_s;
    // Integer division makes the angle a whole number: 36 points give steps of 10 degrees, while
    // 1500 points repeat the degrees, with points 0 to 4 all at angle 0.
    for (int i = 0; i < points; ++i)
        xml += u"<item><radius>%1</radius><angle>%2</angle></item>"_s.arg(radius).arg(i * 360 / points);
    return xml + u"</items></DigiShape>"_s;
}

class CalcControl : public ::testing::Test
{
public:
    void SetUp() override
    {
        control = new TQVCalcControl(moduleInfo().classes[1]);
        // The class is picked by its position, so its name is checked in case the order of the
        // list changes.
        ASSERT_EQ(moduleInfo().classes[1].name, u"TQVCalc"_s);
    }
    void TearDown() override { control->primaryDispatch()->Release(); }

    HRESULT set(const char *name, const QVariant &value)
    {
        DispId id = DISPID_UNKNOWN;
        EXPECT_EQ(control->GetIDsOfNames({QString::fromLatin1(name)}, 0, &id), S_OK) << name;
        QVariantList args{value};
        return control->Invoke(id, 0, PropertyPut, args, nullptr);
    }
    QVariant get(const char *name)
    {
        DispId id = DISPID_UNKNOWN;
        EXPECT_EQ(control->GetIDsOfNames({QString::fromLatin1(name)}, 0, &id), S_OK) << name;
        QVariantList args;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, args, &v), S_OK) << name;
        return v;
    }
    void setAll(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        // An ASSERT in a helper leaves just the helper; the test itself goes on with the values
        // set so far.
        for (const auto &[name, value] : values)
            ASSERT_EQ(set(name, value), S_OK) << name << " " << takeErrorInfo().toStdString();
    }

    TQVCalcControl *control = nullptr;
    SupplierSim sim;
};

} // namespace

TEST_F(CalcControl, RequestDocumentsForATableOfOrders)
{
    // golden is the file with the expected request; the three numbers are the box after the call,
    // because a calculation writes the box it used back into the properties.
    struct Case
    {
        const char *name;
        std::function<void(CalcControl &)> inputs;
        const char *golden;
        double boxingA, boxingB, boxingDBL;
    };
    // Without a shape the box is made from the order, and the bridge set to 18 becomes 20. A
    // circle of radius 25 gives 50 x 50 and keeps the 18. Without a lens code there is no side,
    // even with a sphere set, and the box is left as it was: BoxingA stays 3.
    const Case cases[] = {
        {"two sides without shape",
         [](CalcControl &t) {
             t.setAll({{"Elliptical", 1}, {"Optimized", 1}, {"GeoDec_X", 2.0}, {"GeoDec_Y", 1.0}, {"BoxingDBL", 18.0},
                       {"R_commercialcode", u"A12345"_s}, {"R_diameter", u" 70 "_s}, {"R_diameter", u"70"_s},
                       {"R_Sphere", -2.25}, {"R_Cylinder", -0.75}, {"R_Axis", 90}, {"R_Prism1Power", 1.5},
                       {"R_Prism1Axis", 270}, {"R_Prism2Power", 0.5}, {"R_Prism2Axis", 0}, {"R_Addition", 2.0},
                       {"R_Basecurve", 4.25}, {"R_DecentrationLength", 2.5}, {"R_DecentrationDirection", 180},
                       {"R_CenterThickness", 2.1}, {"R_EdgeThickness", 1.0}, {"R_Option1", u"HMC"_s},
                       {"R_Option3", u"UV"_s}, {"L_commercialcode", u"B777"_s}, {"L_diameter", u" 70"_s},
                       {"L_CribDiameter", u"65"_s}, {"L_EdgeThickness", 1.2}, {"L_PD", 31.5},
                       {"L_ForceCalcSupplier", u"VKQ"_s}, {"L_ForceCalcCode", u"X1"_s}});
         },
         "calcandtrace/request-two-sides.xml", 65, 55, 20},
        {"left side with shape and forced supplier",
         [](CalcControl &t) {
             t.setAll({{"BoxingDBL", 18.0}, {"L_commercialcode", u"C1"_s}, {"L_diameter", u"65"_s}, {"L_Sphere", 1.0},
                       {"L_ForceCalcSupplier", u"VKQ"_s}, {"L_ForceCalcCode", u"X1"_s},
                       {"L_ForceCalcDiameter", u"65"_s}, {"L_DigiShape", digiShape(360, 25)}});
         },
         "calcandtrace/request-left-shape.xml", 50, 50, 18},
        {"no side at all", [](CalcControl &t) { t.setAll({{"R_Sphere", 1.0}, {"BoxingA", 3.0}}); },
         "calcandtrace/request-no-side.xml", 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.inputs(*this);
        // through the service call: the request as the stand-in recorded it
        sim.clearRequests();
        setAll({{"CalcURL", sim.wsdlUrl()}});
        QVariantList none;
        ASSERT_EQ(control->Invoke(325, 0, Method, none, nullptr), S_OK) << takeErrorInfo().toStdString();
        const QList<SimRequest> calls = sim.soapRequests(u"GetCalculation2"_s);
        ASSERT_EQ(calls.size(), 1);
        const QString request = HexToText(calls[0].param(u"XMLRequest"_s));
        EXPECT_EQ(normalized(request), normalized(QString::fromUtf8(readFileBytes(testDataPath(QString::fromLatin1(c.golden))))));
        EXPECT_NEAR(get("BoxingA").toDouble(), c.boxingA, 1e-9);
        EXPECT_NEAR(get("BoxingB").toDouble(), c.boxingB, 1e-9);
        EXPECT_NEAR(get("BoxingDBL").toDouble(), c.boxingDBL, 1e-9);
    }
}

TEST_F(CalcControl, DiameterTextsGiveTheOrderedDiameterFromTheirFirstTwoCharacters)
{
    // Two characters are read, blanks included: " 70" is cut to " 7" and gives 7, "65/70" gives
    // 65, and an empty text gives 0.
    const struct
    {
        const char *text;
        int dia;
    } cases[] = {{"70", 70}, {" 70", 7}, {"65/70", 65}, {"", 0}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        setAll({{"R_diameter", QString::fromLatin1(c.text)}});
        EXPECT_EQ(control->requestInputs().right.dia, c.dia) << '"' << c.text << '"';
    }
}

TEST_F(CalcControl, AShapeIsReadIntoAnEmptyTableAndBadTextLeavesNoShape)
{
    // 360 points, then 10: nothing of the first shape survives
    ASSERT_EQ(set("R_DigiShape", digiShape(360, 25)), S_OK);
    EXPECT_TRUE(control->shape(true).ok);
    ASSERT_EQ(set("R_DigiShape", digiShape(10, 20)), S_OK);
    EXPECT_TRUE(control->shape(true).ok);
    // Radius -1 marks an entry without a point. The second shape ends at index 9, so index 10
    // would still hold 25 if the table were not emptied before reading.
    EXPECT_EQ(control->shape(true).table[9].Radius, 20);
    EXPECT_EQ(control->shape(true).table[10].Radius, -1) << "no point of the earlier shape";

    // Well-formed XML without points is accepted and means no shape. Text that cannot be parsed, a
    // document type or extreme nesting fails, and the message then starts with the name of the
    // property.
    const struct
    {
        const char *name;
        QString text;
        HRESULT result;
    } cases[] = {
        {"empty", QString(), S_OK},
        {"no DigiShape element", u"<Shape><items><item><radius>20</radius></item></items></Shape>"_s, S_OK},
        {"no items", u"<DigiShape/>"_s, S_OK},
        {"malformed", u"<DigiShape><items><item>"_s, E_FAIL},
        {"document type", u"<!DOCTYPE x [<!ENTITY a \"b\">]><DigiShape/>"_s, E_FAIL},
        // a point, then elements nested 50,000 deep (once read after minutes)
        {"nested too deep",
         u"<DigiShape><items><item><radius>20</radius><angle>0</angle></item></items>"_s + u"<a>"_s.repeated(50000)
             + u"</a>"_s.repeated(50000) + u"</DigiShape>"_s,
         E_FAIL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A good shape goes in before each text, so the checks below show that the earlier shape
        // was cleared and not merely absent.
        ASSERT_EQ(set("R_DigiShape", digiShape(360, 25)), S_OK);
        EXPECT_EQ(set("R_DigiShape", c.text), c.result);
        if (FAILED(c.result)) {
            EXPECT_TRUE(takeErrorInfo().startsWith(u"R_DigiShape: "_s));
        }
        EXPECT_FALSE(control->shape(true).ok);
        EXPECT_EQ(control->shape(true).table[0].Radius, -1);
        EXPECT_EQ(get("R_DigiShape"), QVariant(c.text)) << "the text is stored in any case";
    }
    // non-numbers read as 0; more items than the table holds are ignored
    ASSERT_EQ(set("L_DigiShape", u"<DigiShape><items><item><radius>abc</radius><angle>x</angle></item></items></DigiShape>"_s), S_OK);
    EXPECT_EQ(control->shape(false).table[0], (TShapeRecord{0, 0}));
    // 1500 items meet a table of 1001 entries: index 1000 is the last one filled, and the table
    // does not grow.
    ASSERT_EQ(set("L_DigiShape", digiShape(1500, 22)), S_OK);
    EXPECT_EQ(control->shape(false).table[1000].Radius, 22);
    EXPECT_EQ(control->shape(false).table.size(), 1001u);
}

TEST_F(CalcControl, NeedToRecalcOverSettersAndMethods)
{
    struct Case
    {
        const char *name;
        std::function<HRESULT(CalcControl &)> step;
        int expected;
    };
    // put binds a name and a value now and does the setting later, on the control of its case. The
    // value is copied into the inner lambda, which outlives the call to put.
    auto put = [](const char *name, QVariant v) { return [name, v](CalcControl &t) { return t.set(name, v); }; };
    // Login, address, language and display settings leave an existing result valid. Inputs of the
    // calculation make it stale, and a drill hole call does so even when its side is not accepted
    // and nothing is stored.
    const Case cases[] = {
        {"login", put("CalcUser", 4711), 0},
        {"password", put("CalcPassword", u"pw"_s), 0},
        {"address", put("CalcURL", u"http://x"_s), 0},
        {"language", put("LanguageId", u"DE"_s), 0},
        {"zoom", put("Zoom", 2.0), 0},
        {"display option", put("ShowBoxing", 1), 0},
        {"lens code", put("R_commercialcode", u"A"_s), 1},
        {"left sphere", put("L_Sphere", 1.0), 1},
        {"crib", put("L_CribDiameter", u"60"_s), 1},
        {"forced code", put("R_ForceCalcCode", u"F"_s), 1},
        {"elliptical", put("Elliptical", 1), 1},
        {"bridge", put("BoxingDBL", 18.0), 1},
        {"optimized", put("Optimized", 1), 1},
        {"an option code (it goes into the request)", put("R_Option2", u"HMC"_s), 1},
        {"shape", put("R_DigiShape", digiShape(36, 24)), 1},
        {"drill hole, side in lower case (stores nothing)",
         [](CalcControl &t) {
             QVariantList a{u"r"_s, 1, 1.0, 2.0, 3.0, 0.0, 0.0};
             return t.control->Invoke(338, 0, Method, a, nullptr);
         },
         1},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        EXPECT_EQ(get("NeedToRecalc"), QVariant(0));
        ASSERT_EQ(c.step(*this), S_OK) << c.name;
        EXPECT_EQ(get("NeedToRecalc"), QVariant(c.expected)) << c.name;
    }
}

TEST_F(CalcControl, DrillHolesAreStoredOnlyForRorLAndNumbersOneToFive)
{
    // Hole nr is kept at index nr - 1, so hole 5 of the left side is checked at index 4. Sides and
    // numbers that are not accepted still return S_OK, so the caller gets no sign that nothing was
    // stored.
    auto hole = [&](const QString &side, int nr) {
        QVariantList a{side, nr, 10.0, -4.0, 2.2, 12.0, -4.0};
        return control->Invoke(338, 0, Method, a, nullptr);
    };
    ASSERT_EQ(hole(u"R"_s, 1), S_OK);
    ASSERT_EQ(hole(u"L"_s, 5), S_OK);
    for (const auto &[side, nr] : {std::pair{u"r"_s, 2}, {u"R"_s, 0}, {u"R"_s, 6}, {u"X"_s, 1}, {u"RL"_s, 3}})
        ASSERT_EQ(hole(side, nr), S_OK);
    EXPECT_EQ(control->drillHoles(true)[0], (DrillHoleRecord{10.0, -4.0, 2.2, 12.0, -4.0, 0, 0}));
    EXPECT_EQ(control->drillHoles(false)[4].Diameter, 2.2);
    // The loop runs to index 5, the place that number 6 would have taken.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(control->drillHoles(true)[i], DrillHoleRecord{});
}

TEST_F(CalcControl, ATracerRecordGivesBothShapesAndTheirBoxAndAnEmptyOneClearsThem)
{
    ShapeTable circle;
    // Radius 25 in steps of one degree, used for both sides, gives the box of 50 x 50 expected
    // below.
    for (int a = 0; a < 360; ++a)
        circle.push_back({25.0, double(a)});
    const QString record = QString::fromLatin1(NormalizeTracerRecord(BuildOmaRecord(circle, circle).record));
    // A result with a centre thickness of 2 goes in first, so that its removal by the new record
    // can be seen.
    ASSERT_EQ(set("CalcXML", u"<TQCalcResult><status>0</status><lens side=\"RIGHT\"><thickness><center><value>2</value>"
                             "</center></thickness></lens></TQCalcResult>"_s),
              S_OK);
    ASSERT_EQ(get("R_CT"), QVariant(2.0));

    ASSERT_EQ(set("TracerBinary", record), S_OK) << takeErrorInfo().toStdString();
    EXPECT_TRUE(control->shape(true).ok);
    EXPECT_TRUE(control->shape(false).ok);
    EXPECT_EQ(get("R_DigiShape"), QVariant(TracerSideToDigiShape(record.toLatin1(), 'R', 360, false)));
    EXPECT_NEAR(get("BoxingA").toDouble(), 50.0, 0.05);
    EXPECT_NEAR(get("BoxingB").toDouble(), 50.0, 0.05);
    EXPECT_EQ(get("R_CT"), QVariant(0.0)) << "a new record clears the result";
    EXPECT_EQ(get("CalcXML"), QVariant(QString()));
    EXPECT_EQ(get("NeedToRecalc"), QVariant(1));

    // Method 340 works on the record passed as its argument and puts the shape of the one side
    // asked for into DigiShapeXML.
    QVariantList args{record, u"L"_s};
    ASSERT_EQ(control->Invoke(340, 0, Method, args, nullptr), S_OK);
    EXPECT_EQ(get("DigiShapeXML"), QVariant(TracerSideToDigiShape(record.toLatin1(), 'L', 360, false)));

    ASSERT_EQ(set("TracerBinary", QString()), S_OK);
    EXPECT_FALSE(control->shape(true).ok);
    EXPECT_FALSE(control->shape(false).ok);
    EXPECT_EQ(get("R_DigiShape"), QVariant(QString()));
    EXPECT_EQ(get("BoxingA"), QVariant(0.0));
    EXPECT_EQ(get("BoxingB"), QVariant(0.0));
}
