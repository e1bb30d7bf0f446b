/*
 * Runs calculations and PDF conversions of a TQVCalcControl against SupplierSim and checks the
 * calls it receives and the properties the control shows afterwards. A calculation turns the
 * inputs into a hex-coded XML request, sends it with the login, and reads the answer into result
 * properties; setting CalcXML reads an answer in the same way without a call. Failed calls must
 * leave the earlier results in place. The control processes events while it waits, so the tests
 * also cover calls that arrive during a calculation. PDFCalc sends a PostScript sheet and keeps
 * the returned content.
 */
#include "CalcRequest.h"
#include "PostScriptSheet.h"
#include "Controls.h"
#include "DataHelpers.h"
#include "ErrorInfo.h"
#include "FixedClock.h"
#include "SoapTransport.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// Brings two documents to one form for comparison: comments are dropped and the indentation is
// fixed, so elements, attributes and texts decide. The next sibling is read before a removal,
// because a removed node has lost its link to it.
QString normalizedXml(const QString &xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml)) << xml.left(200).toStdString();
    std::function<void(QDomNode)> drop = [&](QDomNode n) {
        for (QDomNode c = n.firstChild(); !c.isNull();) {
            QDomNode next = c.nextSibling();
            if (c.isComment())
                n.removeChild(c);
            else
                drop(c);
            c = next;
        }
    };
    drop(doc);
    return doc.toString(2);
}

// Builds one lens of an answer. ct becomes the centre thickness, edgeOnly switches the name of the
// edge element, and points sets the size of the thickness grid, with 0 for an empty one.
QString lensXml(const char *side, double ct, const QString &messages = {}, bool edgeOnly = false, int points = 0)
{
    QString grid;
    // Points run around in steps of 10 degrees, 36 to a ring, and each ring is 5 wider in
    // diameter. Point 40 is thus at angle 40 on diameter 10, and 72 points fill the rings of
    // diameter 5 and 10.
    for (int i = 0; i < points; ++i)
        grid += u"<p><angle>%1</angle><diameter>%2</diameter><depth1>1.0</depth1><depth2>3.0</depth2></p>"_s
                    .arg((i % 36) * 10)
                    .arg(5 * (1 + i / 36));
    // Both tags use the same marker, so one arg call names the opening and the closing tag alike.
    const QString edge = u"<%1><min><value>1.10</value><axis>180</axis><radius>30.5</radius></min>"
                         "<max><value>4.20</value><axis>0</axis><radius>31.0</radius></max></%1>"_s.arg(
                             edgeOnly ? u"edge"_s : u"edgeshape"_s);
    // The arg calls fill the markers in ascending order over several passes. messages goes in
    // first, so it must not itself contain a marker such as %3, which a later pass would replace.
    return u"<lens side=\"%1\"><messages>%2</messages><thickness><center><value>%3</value></center>%4</thickness>"
           "<curve><back>6.25</back><front>4.50</front></curve><weight>12.3</weight>"
           "<blankdata><manufacturer>BLK</manufacturer><name>Blank 70</name><type>SV</type><basecurve>4.00</basecurve></blankdata>"
           "<data3Ditems>%5</data3Ditems>"
           "<opticalcenter><BCOCIN>0.1</BCOCIN><BCOCUP>0.2</BCOCUP><BCSGIN>0.3</BCSGIN><BCSGUP>0.4</BCSGUP>"
           "<FCOCIN>0.5</FCOCIN><FCOCUP>0.6</FCOCUP><FCSGIN>0.7</FCSGIN><FCSGUP>0.8</FCSGUP></opticalcenter></lens>"_s
        .arg(QString::fromLatin1(side), messages)
        .arg(ct)
        .arg(edge, grid);
}

// The three texts are filled in by a single arg call, so a percent sign and digit inside the
// lenses or the detail are left as they are.
QString answer(const QString &status, const QString &lenses, const QString &detail = {})
{
    return u"<TQCalcResult><SessionId>815</SessionId><calcsupplier><manufacturer>NORVA</manufacturer>"
           "<lenscode>A12345</lenscode></calcsupplier><status>%1</status>"
           "<statusdescriptiondetail>%2</statusdescriptiondetail><VRML>#VRML V2.0</VRML>%3</TQCalcResult>"_s
        .arg(status, detail, lenses);
}

// Each test gets its own simulator and a control that already knows the service address, the
// supplier and the login. A test therefore adds just the order, and replaces CalcURL when it needs
// another address.
class Calculate : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        control = new TQVCalcControl(moduleInfo().classes[1]);
        setAll({{"CalcURL", sim.wsdlUrl()}, {"CalcSupplier", u"VKQ"_s}, {"CalcUser", 4711}, {"CalcPassword", u"geheim"_s}});
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped before creating the control, or when a test has
        // already given up the reference itself; a second Release would then hit an object that is
        // gone.
        if (control)
            control->primaryDispatch()->Release();
    }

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
    void setAll(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        for (const auto &[name, value] : values)
            ASSERT_EQ(set(name, value), S_OK) << name << " " << takeErrorInfo().toStdString();
    }
    HRESULT calculate()
    {
        QVariantList none;
        return control->Invoke(325, 0, Method, none, nullptr);
    }

    // The simulator is a member, so it is still running when TearDown releases the control and is
    // destroyed after that.
    SupplierSim sim;
    TQVCalcControl *control = nullptr;
};

} // namespace

TEST_F(Calculate, SendsTheRequestAsHexWithTheLoginAndWritesTheBoxingBack)
{
    setAll({{"Elliptical", 1}, {"Optimized", 1}, {"GeoDec_X", 2.0}, {"GeoDec_Y", 1.0}, {"BoxingDBL", 18.0},
            {"R_commercialcode", u"A12345"_s}, {"R_diameter", u"70"_s}, {"R_Sphere", -2.25}, {"R_Cylinder", -0.75},
            {"R_Axis", 90}, {"R_Prism1Power", 1.5}, {"R_Prism1Axis", 270}, {"R_Prism2Power", 0.5},
            {"R_Prism2Axis", 0}, {"R_Addition", 2.0}, {"R_Basecurve", 4.25}, {"R_DecentrationLength", 2.5},
            {"R_DecentrationDirection", 180}, {"R_CenterThickness", 2.1}, {"R_EdgeThickness", 1.0},
            {"R_Option1", u"HMC"_s}, {"R_Option3", u"UV"_s}, {"L_commercialcode", u"B777"_s},
            {"L_diameter", u" 70"_s}, {"L_CribDiameter", u"65"_s}, {"L_EdgeThickness", 1.2}, {"L_PD", 31.5},
            {"L_ForceCalcSupplier", u"VKQ"_s}, {"L_ForceCalcCode", u"X1"_s}});
    // The answer has to be in place before the call, because calculate returns only after the
    // reply has been read.
    sim.setAnswer(u"GetCalculation2"_s, answer(u"0"_s, lensXml("RIGHT", 2.1) + lensXml("LEFT", 1.9)));
    ASSERT_EQ(calculate(), S_OK) << takeErrorInfo().toStdString();

    const QList<SimRequest> calls = sim.soapRequests(u"GetCalculation2"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].error, QString());
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VKQ"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"geheim"_s);
    const QString hex = calls[0].param(u"XMLRequest"_s);
    // The service expects upper-case hex digits without blanks or line breaks, so the pattern
    // covers the whole text.
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]+$"_s).match(hex).hasMatch());
    EXPECT_EQ(normalizedXml(HexToText(hex)),
              normalizedXml(QString::fromUtf8(readFileBytes(testDataPath(u"calcandtrace/request-two-sides.xml"_s)))));

    // The left height is 55 / 2 - 1 = 26.5. On the right, R_H is 29 and R_PD is 47 instead of 10 +
    // 32.5 + 2 = 44.5: both are 2.5 higher, as much as the R_DecentrationLength set above. L_PD
    // was set and is kept, and the bridge of 18 gives way to 20.
    const struct
    {
        const char *name;
        QVariant value;
    } after[] = {{"BoxingA", 65.0}, {"BoxingB", 55.0}, {"BoxingDBL", 20.0}, {"R_PD", 47.0}, {"R_H", 29.0},
                 {"L_PD", 31.5},    {"L_H", 26.5},     {"NeedToRecalc", 0}};
    for (const auto &a : after)
        EXPECT_EQ(get(a.name), a.value) << a.name;
    EXPECT_EQ(control->form()->progress(), 100);
}

TEST_F(Calculate, AnswersGiveTheirResultProperties)
{
    // The two UTF-8 bytes of the umlaut become two characters when taken as Latin-1. The control
    // must turn such a message back into one umlaut and yet leave a correctly decoded one alone,
    // which the two umlaut cases check as a pair.
    const QString umlautAsBytes = QString::fromLatin1(QByteArray("Gl\xC3\xA4ser"));
    struct Case
    {
        const char *name;
        QString language;
        QString text;
        // code and errorText are expected on both sides, even when the answer has one lens or
        // none. gridSize counts the points of both lenses together.
        int code;
        QString errorText;
        QString rightMessage;
        double rightCT;
        double leftCT;
        int gridSize;
        double rightMinEdge;
    };
    // Lens data is used with status 0 alone: the cases with status 4 and 7 carry a right lens of
    // 2.2, yet its thickness reads 0. Status 7 is not known and becomes 6, the code that
    // unreadable, empty and document-type answers get as well. For status 4 the detail text takes
    // the place of the lens message. An empty language gives German texts, and "en" works in lower
    // case.
    const Case cases[] = {
        {"status 0, both lenses", u"DE"_s, answer(u"0"_s, lensXml("RIGHT", 2.1, u"ok"_s) + lensXml("LEFT", 1.9)), 0,
         u"kein Fehler"_s, u"ok"_s, 2.1, 1.9, 0, 1.1},
        {"status 0, only the right lens", u"EN"_s, answer(u"0"_s, lensXml("RIGHT", 2.2)), 0, u"no error"_s, {}, 2.2, 0, 0, 1.1},
        {"status 4, German", u"DE"_s, answer(u"4"_s, lensXml("RIGHT", 2.2), u"Kunde unbekannt"_s), 4,
         u"Benutzer nicht authentifiziert !"_s, u"Kunde unbekannt"_s, 0, 0, 0, 0},
        {"status 4, English", u"en"_s, answer(u"4"_s, {}, u"unknown"_s), 4, u"User authentication failed."_s,
         u"unknown"_s, 0, 0, 0, 0},
        {"status 1", u""_s, answer(u"1"_s, {}), 1, u"Keine Berechnung : Lagerglas"_s, {}, 0, 0, 0, 0},
        {"status 5", u"EN"_s, answer(u"5"_s, {}), 5, u"Service offline !"_s, {}, 0, 0, 0, 0},
        {"unknown status", u"DE"_s, answer(u"7"_s, lensXml("RIGHT", 2.2)), 6, u"Keine Berechnungsdaten."_s, {}, 0, 0, 0, 0},
        {"not XML", u"EN"_s, u"Internal error <"_s, 6, u"No calculation data."_s, {}, 0, 0, 0, 0},
        {"empty", u"DE"_s, QString(), 6, u"Keine Berechnungsdaten."_s, {}, 0, 0, 0, 0},
        {"document type", u"DE"_s, u"<!DOCTYPE x [<!ENTITY e \"x\">]>"_s + answer(u"0"_s, lensXml("RIGHT", 2.2)), 6,
         u"Keine Berechnungsdaten."_s, {}, 0, 0, 0, 0},
        {"edge without edgeshape", u"DE"_s, answer(u"0"_s, lensXml("RIGHT", 2.0, {}, true)), 0, u"kein Fehler"_s, {}, 2.0,
         0, 0, 1.1},
        {"messages as UTF-8 bytes", u"DE"_s, answer(u"0"_s, lensXml("RIGHT", 2.0, umlautAsBytes)), 0, u"kein Fehler"_s,
         u"Gläser"_s, 2.0, 0, 0, 1.1},
        {"proper umlauts stay", u"DE"_s, answer(u"0"_s, lensXml("RIGHT", 2.0, u"Gläser"_s)), 0, u"kein Fehler"_s,
         u"Gläser"_s, 2.0, 0, 0, 1.1},
        {"300 points per lens", u"DE"_s, answer(u"0"_s, lensXml("RIGHT", 2.0, {}, false, 300) + lensXml("LEFT", 2.0, {}, false, 300)),
         0, u"kein Fehler"_s, {}, 2.0, 2.0, 600, 1.1},
        {"more points than the table holds", u"DE"_s,
         answer(u"0"_s, lensXml("RIGHT", 2.0, {}, false, 2500) + lensXml("LEFT", 2.0, {}, false, 2500)), 0,
         u"kein Fehler"_s, {}, 2.0, 2.0, 4000, 1.1},
    };
    // One control serves all cases on purpose. A value left over from the previous answer would
    // show up here: the first case gives the left lens 1.9, and the second, without a left lens,
    // must bring it back to 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(set("LanguageId", c.language), S_OK);
        ASSERT_EQ(set("CalcXML", c.text), S_OK) << takeErrorInfo().toStdString();
        EXPECT_EQ(get("R_Errorcode"), QVariant(c.code));
        EXPECT_EQ(get("L_Errorcode"), QVariant(c.code));
        EXPECT_EQ(get("R_ErrorMessage"), QVariant(c.errorText));
        EXPECT_EQ(get("L_ErrorMessage"), QVariant(c.errorText));
        EXPECT_EQ(get("R_CalcMessage").toString(), c.rightMessage);
        EXPECT_EQ(get("R_CT").toDouble(), c.rightCT);
        EXPECT_EQ(get("L_CT").toDouble(), c.leftCT);
        EXPECT_EQ(get("R_ETMinValue").toDouble(), c.rightMinEdge);
        // The grid is one table for both lenses and stops at 4000 points: 2 * 300 gives 600, while
        // 2 * 2500 would be 5000 and is cut.
        EXPECT_EQ(control->thicknessGrid().size(), c.gridSize);
        EXPECT_EQ(get("CalcXML"), QVariant(c.text));
        // A failed answer also counts as an answer to the current inputs, so the flag is 0 for the
        // error codes too.
        EXPECT_EQ(get("NeedToRecalc"), QVariant(0));
        // The fixed values of lensXml can be expected just where the lens was read; after an error
        // code they are not checked. back is the inner curve and front the outer one, and two
        // texts are joined with a slash.
        if (c.code == 0 && c.rightCT != 0) {
            EXPECT_EQ(get("R_BlankCurveIn"), QVariant(6.25));
            EXPECT_EQ(get("R_BlankCurveOut"), QVariant(4.5));
            EXPECT_EQ(get("R_Weight"), QVariant(12.3));
            EXPECT_EQ(get("R_BlankSupplier"), QVariant(u"BLK"_s));
            EXPECT_EQ(get("R_BlankName"), QVariant(u"Blank 70 / SV"_s));
            EXPECT_EQ(get("R_BCSGUP"), QVariant(0.4));
            EXPECT_EQ(get("R_ETMaxRadius"), QVariant(31.0));
            EXPECT_EQ(get("CalcVRML"), QVariant(u"#VRML V2.0"_s));
            EXPECT_EQ(get("CalcSessionId"), QVariant(815));
            EXPECT_EQ(get("CalcCalculatedBy"), QVariant(u"NORVA / A12345"_s));
        }
    }
    EXPECT_TRUE(sim.soapRequests(u"GetCalculation2"_s).isEmpty()) << "a stored answer calls no service";
}

TEST_F(Calculate, AStoredAnswerGivesWhatTheCalculationGave)
{
    setAll({{"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}, {"L_commercialcode", u"A1"_s}, {"L_diameter", u"70"_s}});
    // The right and left lens get two full rings of grid points, so that values worked out from
    // the grid have something to rest on.
    const QString text = answer(u"0"_s, lensXml("RIGHT", 2.1, u"ok"_s, false, 72) + lensXml("LEFT", 1.9, {}, false, 72));
    sim.setAnswer(u"GetCalculation2"_s, text);
    ASSERT_EQ(calculate(), S_OK) << takeErrorInfo().toStdString();
    // Several of these are not in the answer text, such as the minimal diameters and the nasal
    // edge thickness. The control derives them, and reading a stored answer must derive the same.
    const char *names[] = {"R_CT", "L_CT", "R_ETMinValue", "R_ETMaxDirection", "L_BlankName", "R_BCOCIN",
                           "R_diameterMinimal", "L_diameterMinimal", "R_ETNas", "R_ETNasDirection", "L_ETUpRadius",
                           "R_Errorcode", "R_ErrorMessage", "CalcSessionId", "CalcVRML"};
    QVariantList calculated;
    for (const char *n : names)
        calculated << get(n);
    EXPECT_EQ(get("CalcXML"), QVariant(text));

    // The input change makes the result stale and the reset then empties it, so the comparison
    // further down cannot succeed on values left from the calculation. The reset does not turn the
    // flag back to 0, because there is still no result for the new sphere.
    ASSERT_EQ(set("R_Sphere", 1.0), S_OK);
    EXPECT_EQ(get("NeedToRecalc"), QVariant(1));
    QVariantList none;
    ASSERT_EQ(control->Invoke(378, 0, Method, none, nullptr), S_OK); // ClearCalculation
    EXPECT_EQ(get("R_CT"), QVariant(0.0));
    EXPECT_EQ(get("CalcSessionId"), QVariant(815)) << "kept by the reset";
    EXPECT_EQ(get("CalcVRML"), QVariant(QString())) << "the 3D model goes with the result";
    EXPECT_EQ(get("NeedToRecalc"), QVariant(1));

    ASSERT_EQ(set("CalcXML", text), S_OK);
    for (int i = 0; i < int(std::size(names)); ++i)
        EXPECT_EQ(get(names[i]), calculated[i]) << names[i];
    // The count is still the one of the calculation above: setting the text again sent nothing.
    EXPECT_EQ(sim.soapRequests(u"GetCalculation2"_s).size(), 1);
}

TEST_F(Calculate, AFailedCallReportsItsErrorAndKeepsThePreviousResults)
{
    setAll({{"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}});
    ASSERT_EQ(set("CalcXML", answer(u"0"_s, lensXml("RIGHT", 2.1))), S_OK);
    // This marks the stored result as stale. Both that mark and the thickness of 2.1 must survive
    // the failures below, since a failed call brings no new result.
    ASSERT_EQ(set("R_Sphere", 1.0), S_OK);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *inText;
    };
    const Case cases[] = {
        {"refused connection", [&] { setAll({{"CalcURL", SupplierSim::refusingUrl(u"/wsdl/ITQCalcService"_s)}}); },
         "did not answer"},
        {"service fault",
         [&] {
             // The case before pointed the control at a refusing address, so the working one has
             // to be put back before the fault can reach it.
             setAll({{"CalcURL", sim.wsdlUrl()}});
             sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, u"fault Rechner gestört"_s);
         },
         "Rechner gestört"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(calculate(), E_FAIL);
        const QString text = takeErrorInfo();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.inText))) << text.toStdString();
        EXPECT_FALSE(text.contains(u"geheim"_s)) << "no password in an error text";
        EXPECT_EQ(get("R_CT"), QVariant(2.1));
        EXPECT_EQ(get("NeedToRecalc"), QVariant(1));
    }
}

TEST_F(Calculate, CallsWhileItRunsAreRefusedAndAReleaseWaitsForItsEnd)
{
    setAll({{"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}});
    sim.setAnswer(u"GetCalculation2"_s, answer(u"0"_s, lensXml("RIGHT", 2.1)));
    // The delay keeps the call open for 800 ms, and the timer below fires after 200 ms, well
    // inside it. This works because the control processes events while it waits for the reply.
    sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, u"delay 800"_s);
    HRESULT during = S_OK;
    QString duringText;
    bool released = false;
    QTimer::singleShot(200, [&] {
        QVariantList none;
        QVariant v;
        // Even reading a property is refused during the calculation. The error text is taken at
        // once, before the end of the outer call could change it.
        during = control->Invoke(232, 0, PropertyGet, none, &v);
        duringText = takeErrorInfo();
        // the host lets go of the control while it calculates
        control->primaryDispatch()->Release();
        released = true;
    });
    // The pointer is fetched before the call, so nothing goes through the control member after the
    // release.
    IDispatch *dispatch = control->primaryDispatch();
    QVariantList none;
    const HRESULT h = dispatch->Invoke(325, 0, Method, none, nullptr);
    EXPECT_TRUE(released);
    EXPECT_EQ(h, S_OK);
    EXPECT_EQ(during, hr(0x8001010A));
    EXPECT_TRUE(duringText.contains(u"control busy"_s));
    // With the pointer cleared, TearDown does not release the control a second time.
    control = nullptr; // gone once Calculate returned
}

namespace {

// Stands in for HTTP: the description comes from the stand-in, the call
// itself ends as a transfer does when no byte arrives in time.
class TimingOutTransport final : public SoapTransport
{
public:
    explicit TimingOutTransport(SupplierSim &sim) : m_sim(sim) {}
    // The service description is fetched for real, so the control gets as far as sending the call
    // itself.
    TransferResult get(const QString &url) override { return m_http.get(url); }
    TransferResult post(const QString &, const QByteArray &, const QString &) override
    {
        // The count shows that a timed-out call is not repeated. 28 is libcurl's code for a
        // time-out, and the message contains the time limit in force, which lets the test see the
        // limit the control has set.
        ++posts;
        TransferResult r;
        r.curlCode = 28;
        r.error = u"Operation timed out after %1 milliseconds with 0 bytes received"_s.arg(receiveTimeoutMs());
        return r;
    }
    int posts = 0;

private:
    SupplierSim &m_sim;
    HttpSoapTransport m_http;
};

} // namespace

TEST_F(Calculate, ATimeOutAndBrokenAnswersAreFailuresOrFailedResultsNeverACrash)
{
    setAll({{"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}});
    ASSERT_EQ(set("CalcXML", answer(u"0"_s, lensXml("RIGHT", 2.1))), S_OK);

    TimingOutTransport transport(sim);
    // The control uses the transport without owning it, as the object lives on the stack of this
    // test.
    control->setServiceTransport(&transport);
    EXPECT_EQ(calculate(), E_FAIL);
    EXPECT_EQ(transport.posts, 1);
    const QString text = takeErrorInfo();
    EXPECT_TRUE(text.contains(u"timed out"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"270000"_s)) << "the extra receive time-out of the calculation call";
    EXPECT_EQ(get("R_CT"), QVariant(2.1));
    // The transport must be detached before the test ends, because TearDown releases the control
    // after the local object is gone. The calls below need the real connection to the simulator
    // again.
    control->setServiceTransport(nullptr);

    // a cut or huge answer: the call fails or the result reads as failed
    for (const char *mode : {"cut", "huge", "garbage"}) {
        SCOPED_TRACE(mode);
        sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, QString::fromLatin1(mode));
        // Either outcome is accepted, but each has to be visible to the host: a successful call
        // shows code 6, a failed one leaves an error text.
        const HRESULT h = calculate();
        if (SUCCEEDED(h)) {
            EXPECT_EQ(get("R_Errorcode"), QVariant(6));
        } else {
            EXPECT_FALSE(takeErrorInfo().isEmpty());
        }
    }
}

TEST_F(Calculate, AnEmptyAddressBecomesTheBuiltInOneFromTheInstallation)
{
    QTemporaryDir programDir;
    // The address is looked up in install.ini in the directory named by the environment variable.
    // The file and the variable must both be there before the calculation, which resolves the
    // empty CalcURL.
    writeFileBytes(programDir.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
    qputenv("ZK4_PROGRAM_DIR", programDir.path().toLocal8Bit());
    setAll({{"CalcURL", QString()}, {"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}});
    EXPECT_EQ(calculate(), S_OK) << takeErrorInfo().toStdString();
    // The variable belongs to the whole process and would otherwise point later tests at a
    // directory that is deleted with programDir.
    qunsetenv("ZK4_PROGRAM_DIR");
    EXPECT_EQ(get("CalcURL"), QVariant(sim.wsdlUrl())) << "the address stays in the property";
    EXPECT_EQ(sim.soapRequests(u"GetCalculation2"_s).size(), 1);
}

// Width and height are each the absolute largest plus the absolute smallest coordinate. For a
// shape around its centre that is the true extent: 20 + 20 = 40 wide and 10 + 10 = 20 high.
TEST(PolarShapeBoxing, SumsTheAbsoluteExtremesAndGives198WithoutAPoint)
{
    ShapeTable empty = MakeShapeTable(CalcShapeSize);
    EXPECT_EQ(PolarShapeBoxing(empty).width, 198);
    EXPECT_EQ(PolarShapeBoxing(empty).height, 198);
    // four points of a 40 x 20 box around the centre
    ShapeTable box = MakeShapeTable(CalcShapeSize);
    box[0] = {20, 0};
    box[1] = {10, 90};
    box[2] = {20, 180};
    box[3] = {10, 270};
    EXPECT_NEAR(PolarShapeBoxing(box).width, 40, 1e-9);
    EXPECT_NEAR(PolarShapeBoxing(box).height, 20, 1e-9);
    // a shape to one side of its centre: the sums of absolute values, not the extent
    ShapeTable offCentre = MakeShapeTable(CalcShapeSize);
    // Both points lie on the same side, at 30 and 10. The true extent is 20, but the sum gives 30
    // + 10 = 40; the height is 0 because both are at angle 0.
    offCentre[0] = {30, 0};
    offCentre[1] = {10, 0};
    EXPECT_NEAR(PolarShapeBoxing(offCentre).width, 40, 1e-9);
    EXPECT_NEAR(PolarShapeBoxing(offCentre).height, 0, 1e-9);
}

TEST_F(Calculate, PDFCalcSendsTheControlsSheetToTheDefaultAddressAndKeepsTheContent)
{
    // the sheet names the minute it was made, and is made twice below
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 41)));
    QTemporaryDir programDir;
    writeFileBytes(programDir.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
    qputenv("ZK4_PROGRAM_DIR", programDir.path().toLocal8Bit());
    // the control's own address names nothing: the conversion goes to the default one
    setAll({{"CalcURL", SupplierSim::refusingUrl(u"/wsdl/ITQCalcService"_s)}, {"R_commercialcode", u"A1"_s},
            {"R_diameter", u"70"_s}, {"L_commercialcode", u"A1"_s}, {"L_diameter", u"65"_s}, {"R_PD", 32.0},
            {"L_PD", 31.0}, {"BoxingA", 50.0}, {"BoxingB", 40.0}, {"BoxingDBL", 18.0}});
    // thickness texts with blanks around them: the control writes them as they are
    QString result = answer(u"0"_s, lensXml("RIGHT", 2.1) + lensXml("LEFT", 1.9));
    // Only the right lens has this value, so just its thickness text gets the blanks; the left one
    // stays 1.9.
    result.replace(u"<value>2.1</value>"_s, u"<value> 2.10 </value>"_s);
    ASSERT_EQ(set("CalcXML", result), S_OK);

    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><status>0</status><content>JVBERi0xLjQK</content></PDFResult>"_s);
    QVariantList args{u"Berechnung"_s, u"Kommission 7"_s, u"Einstärken 1.6"_s};
    ASSERT_EQ(control->Invoke(334, 0, Method, args, nullptr), S_OK) << takeErrorInfo().toStdString();
    EXPECT_EQ(get("PDF"), QVariant(u"JVBERi0xLjQK"_s));
    const QList<SimRequest> calls = sim.soapRequests(u"PStoPDF"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VKQ"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"geheim"_s);
    // The sheet travels as Base64 in the PS parameter and is decoded here to the bytes the control
    // produced.
    const QByteArray sheet = QByteArray::fromBase64(calls[0].param(u"PS"_s).toLatin1());
    ASSERT_FALSE(sheet.isEmpty());

    // Ghostscript renders the sheet
    const QString psFile = programDir.filePath(u"sheet.ps"_s);
    writeFileBytes(psFile, sheet);
    QProcess gs;
    // The batch options make Ghostscript end after the file instead of waiting for input. An error
    // in the PostScript shows in its exit code, and the low resolution keeps the image small.
    gs.start(u"gs"_s, {u"-q"_s, u"-dSAFER"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-sDEVICE=png16m"_s, u"-r40"_s,
                       u"-sOutputFile="_s + artifactPath(u"calc-control-sheet.png"_s), psFile});
    ASSERT_TRUE(gs.waitForFinished(60000));
    EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();

    // against the program's variant of the same data: exactly the listed lines differ
    CalcSheetInput in = control->sheetInput(u"Berechnung"_s, u"Kommission 7"_s, u"Einstärken 1.6"_s);
    // the encoder sends the text as a one-line file: the text and CR LF
    EXPECT_EQ(CalcResultToPostScript(in) + "\r\n", sheet);
    // From here on the same data goes through the other variant, so each difference comes from
    // this switch and not from the values.
    in.controlVariant = false;
    const QList<QByteArray> program = CalcResultToPostScript(in).split('\n');
    // The closing CR LF is cut off first; it would add a line that the text made here does not
    // have, and the line counts would disagree.
    const QList<QByteArray> own = sheet.chopped(2).split('\n');
    ASSERT_EQ(program.size(), own.size());
    QList<QByteArray> differing;
    for (int i = 0; i < own.size(); ++i) {
        if (own[i] != program[i])
            differing << own[i].trimmed();
    }
    // Sorting makes the comparison independent of where the lines stand on the sheet. The expected
    // list must be in byte order too, with capitals before small letters, so "(PD" comes before
    // "(minimal".
    std::sort(differing.begin(), differing.end());
    // Lines for both lenses appear twice. The centre thickness is listed once, for the right lens
    // alone, whose blanks the control keeps: one before and one after the 2.10. The left thickness
    // is written the same way by both variants.
    const QList<QByteArray> expected = {
        "(Kurve              : 6.25 / 4.50) show", "(Kurve              : 6.25 / 4.50) show",
        "(Mittendicke        :  2.10  mm) show",   "(PD                  : 31.00 mm) show",
        "(PD                  : 32.00 mm) show",   "(minimal ben. DM     :  0.00 mm) show",
        "(minimal ben. DM     :  0.00 mm) show"};
    ASSERT_EQ(differing.size(), expected.size()) << QString::fromLatin1(differing.join('|')).toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        // For the minimal diameters the start of the line is compared and the number is left open.
        if (expected[i].startsWith("(minimal"))
            EXPECT_TRUE(differing[i].startsWith("(minimal ben. DM     : ")) << differing[i].toStdString();
        else
            EXPECT_EQ(differing[i], expected[i]);
    }

    // a fault keeps the earlier PDF; an answer without content empties it; no XML fails
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, u"fault Wandler gestört"_s);
    EXPECT_EQ(control->Invoke(334, 0, Method, args, nullptr), E_FAIL);
    EXPECT_TRUE(takeErrorInfo().contains(u"PDF conversion failed"_s));
    EXPECT_EQ(get("PDF"), QVariant(u"JVBERi0xLjQK"_s));
    // An empty behaviour removes the fault, so that the answers set below are delivered.
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, QString());
    sim.setAnswer(u"PStoPDF"_s, u"not xml <"_s);
    EXPECT_EQ(control->Invoke(334, 0, Method, args, nullptr), E_FAIL);
    EXPECT_TRUE(takeErrorInfo().contains(u"no XML"_s));
    EXPECT_EQ(get("PDF"), QVariant(u"JVBERi0xLjQK"_s));
    // Well-formed XML counts as success even with status 1 and no content, so the earlier PDF is
    // replaced by an empty text. The two failures before it left the PDF as it was.
    sim.setAnswer(u"PStoPDF"_s, u"<PDFResult><status>1</status></PDFResult>"_s);
    EXPECT_EQ(control->Invoke(334, 0, Method, args, nullptr), S_OK);
    EXPECT_EQ(get("PDF"), QVariant(QString()));
    qunsetenv("ZK4_PROGRAM_DIR");
}

TEST_F(Calculate, TheStandInsRealPdfOfTheSheetReadsBackWithPdftotext)
{
    QTemporaryDir programDir;
    writeFileBytes(programDir.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
    qputenv("ZK4_PROGRAM_DIR", programDir.path().toLocal8Bit());
    setAll({{"R_commercialcode", u"A1"_s}, {"R_diameter", u"70"_s}, {"R_PD", 32.0}, {"BoxingA", 50.0},
            {"BoxingB", 40.0}, {"BoxingDBL", 18.0}});
    ASSERT_EQ(set("CalcXML", answer(u"0"_s, lensXml("RIGHT", 2.1))), S_OK);
    // In this mode the simulator converts the received sheet itself instead of returning a
    // prepared answer, so the PDF really comes from the control's PostScript.
    sim.setBehaviour(u"ITQCalcService.PStoPDF"_s, u"ps2pdf"_s);
    QVariantList args{u"Berechnungsblatt"_s, u"Kommission 7"_s, u"Produkt X"_s};
    ASSERT_EQ(control->Invoke(334, 0, Method, args, nullptr), S_OK) << takeErrorInfo().toStdString();
    // The address of the conversion is needed during the call alone, so the variable can go before
    // the checks that may end the test early.
    qunsetenv("ZK4_PROGRAM_DIR");
    const QByteArray pdf = QByteArray::fromBase64(get("PDF").toString().toLatin1());
    // The signature is checked on the decoded bytes; it shows that the property holds Base64 of a
    // whole PDF from its first byte.
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString pdfFile = artifactPath(u"calc-control-sheet.pdf"_s);
    writeFileBytes(pdfFile, pdf);
    QProcess text;
    // The layout option keeps text that stands side by side on one line, which the search for
    // "6.25 / 4.50" needs. The dash sends the text to standard output, where it is read as UTF-8.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdfFile, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    ASSERT_EQ(text.exitCode(), 0);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(u"Berechnungsblatt"_s)) << content.left(400).toStdString();
    EXPECT_TRUE(content.contains(u"Kurve"_s));
    EXPECT_TRUE(content.contains(u"6.25 / 4.50"_s));
}
