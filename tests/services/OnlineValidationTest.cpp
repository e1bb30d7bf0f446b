/*
 * Tests the online validation of an order against a supplier simulator, from the caller's request
 * text to the marks and lines of the view. A run takes the request from a callback, keeps it in a
 * file, sends it and keeps the answer in a second file; it reports three steps and the error lines
 * to the view. The active supplier is global state, so the fixture sets it for the test and puts
 * the old one back.
 */
#include "OnlineValidation.h"
#include "Init.h"
#include "ServiceTestSupport.h"
#include "SoapTransport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The marks and lines of a run as the window would show them.
class RecordingView final : public OnlineValidationView
{
public:
    void reset() override
    {
        ++resets;
        marks = u"---"_s;
        lines.clear();
    }
    // Steps count from 1, so step 3 writes the third mark. A step that is never reported keeps its
    // dash, as in "+--" when a run stops after step 1.
    void stepEnded(int step, bool ok) override { marks[step - 1] = ok ? u'+' : u'x'; }
    void addLine(const QString &line) override { lines.append(line); }

    int resets = 0;
    QString marks;
    QStringList lines;
};

class OnlineValidationTest : public ::testing::Test
{
protected:
    // The initializer of m_supplier runs before this body, so the old supplier is saved before it
    // is overwritten.
    OnlineValidationTest() { Init::ActiveSupplier = u"NORVA"_s; }
    ~OnlineValidationTest() override { Init::ActiveSupplier = m_supplier; }
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }

    void answer(const QString &text) { sim.setAnswer(u"ValidateB2B_3"_s, text, SupplierSim::Public); }
    QString run(const QString &request = u"<b2bRezod><item>Müller &amp; Söhne</item></b2bRezod>"_s)
    {
        OnlineValidation(view).run([&] { return request; });
        return request;
    }
    static QByteArray file(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    SupplierSim sim;
    // Declared after sim because it is built from it; members are destroyed in reverse order, so
    // sim outlives it.
    ProgramFolder folder { sim };
    RecordingView view;

private:
    QString m_supplier = Init::ActiveSupplier;
};

} // namespace

// The request goes to ValidateB2B_3 with the supplier and price mode 1, as
// it is kept in VALI.XML in the program folder; the answer is kept in
// VALIRESU.XML; each error text is one line and fails step 3.
TEST_F(OnlineValidationTest, TheRequestIsSentAsKeptAndTheErrorListShown)
{
    const QString errors = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ValidateB2B><errorlist>"
                           "<error>Durchmesser für Glas ungültig</error><e>Größe außerhalb</e>"
                           "<error>Prisma Ölung</error></errorlist></ValidateB2B>"_s;
    answer(errors);
    const QString request = run();
    EXPECT_EQ(view.resets, 1);
    EXPECT_EQ(view.marks, u"++x"_s);
    EXPECT_EQ(
        view.lines, (QStringList { u"Durchmesser für Glas ungültig"_s, u"Größe außerhalb"_s, u"Prisma Ölung"_s }));
    const QList<SimRequest> calls = sim.soapRequests(u"ValidateB2B_3"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].error, u""_s);
    EXPECT_EQ(calls[0].param(u"Instanz"_s), u"NORVA"_s);
    EXPECT_EQ(calls[0].param(u"Pricemode"_s), u"1"_s);
    EXPECT_EQ(calls[0].param(u"Order"_s), request);
    EXPECT_EQ(QString::fromUtf8(file(OnlineValidation::requestFile())), calls[0].param(u"Order"_s));
    EXPECT_EQ(QString::fromUtf8(file(OnlineValidation::answerFile())), errors + u"\r\n"_s);

    // an empty list passes; a text decoded once too often is decoded again
    const struct
    {
        const char *what;
        QString list;
        QString marks;
        QStringList lines;
    } cases[] = {
        { "an empty list", u"<errorlist></errorlist>"_s, u"+++"_s, {} },
        { "an empty element", u"<errorlist/>"_s, u"+++"_s, {} },
        { "mis-decoded UTF-8", u"<errorlist><e>GrÃ¶ÃŸe</e><e>Ä</e></errorlist>"_s, u"++x"_s, { u"Größe"_s, u"Ä"_s } },
    };
    // The mis-decoded case turns GrÃ¶ÃŸe back into Größe, while a lone Ä, which is no valid UTF-8
    // when taken as a byte, comes through unchanged.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        answer(u"<Result><ValidateB2B>"_s + c.list + u"</ValidateB2B></Result>"_s);
        run();
        EXPECT_EQ(view.marks, c.marks);
        EXPECT_EQ(view.lines, c.lines);
    }
}

// A call that fails and an answer that cannot be read mark steps 2 and 3
// failed without a message; VALIRESU.XML is replaced only when an answer
// came.
TEST_F(OnlineValidationTest, BadAnswersMarkTheStepsFailed)
{
    // The short receive timeout keeps the answer that never comes from holding up the test. The
    // factory returned here is put back at the end.
    const auto factory = SetSoapTransportFactory([] {
        auto transport = std::make_unique<HttpSoapTransport>();
        transport->setReceiveTimeoutMs(int(1500 * testTimeoutScale()));
        return transport;
    });
    const struct
    {
        const char *what;
        QString behaviour;
        QString answer;
        // Tells whether the answer file must differ from its earlier content after the run. The 10
        // MiB of garbage count as a failed call here, unlike the short text that is no XML.
        bool answered;
    } cases[] = {
        { "no XML", {}, u"Fehler <"_s, true },
        { "no errorlist", {}, u"<ValidateB2B><list/></ValidateB2B>"_s, true },
        { "no ValidateB2B", {}, u"<Other><errorlist><e>x</e></errorlist></Other>"_s, true },
        { "a document type", {},
            u"<!DOCTYPE ValidateB2B [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
            "<ValidateB2B><errorlist><e>&b;</e></errorlist></ValidateB2B>"_s,
            true },
        { "10 MiB that are no list", u"huge"_s, {}, true },
        { "10 MiB that are no XML", u"huge-garbage"_s, {}, false },
        { "a refused connection", u"refuse"_s, {}, false },
        { "an answer that never comes", u"stall"_s, {}, false },
        { "a service fault", u"fault Zugriff verweigert"_s, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(OnlineValidation::answerFile(), "previous");
        // Set in each round, also to an empty value, so that the behaviour of the case before does
        // not carry over.
        sim.setBehaviour(u"IZK4PublicSOAP.ValidateB2B_3"_s, c.behaviour);
        answer(c.answer);
        EXPECT_NO_THROW(run());
        EXPECT_EQ(view.marks, u"+xx"_s);
        EXPECT_TRUE(view.lines.isEmpty());
        EXPECT_EQ(file(OnlineValidation::answerFile()) != "previous", c.answered);
        EXPECT_TRUE(QFile::exists(OnlineValidation::requestFile()));
    }
    sim.setBehaviour(u"IZK4PublicSOAP.ValidateB2B_3"_s, {});
    SetSoapTransportFactory(factory);
}

// A request that cannot be kept reaches the caller before anything is sent.
TEST_F(OnlineValidationTest, ARequestThatCannotBeKeptIsNotSent)
{
    // A directory with the name of the request file makes writing that file fail.
    QDir(Init::ProgramDir).mkdir(u"VALI.XML"_s);
    EXPECT_ANY_THROW(run());
    // Step 1 has ended, while steps 2 and 3 were not reported at all; a failed call would have
    // marked them with an x.
    EXPECT_EQ(view.marks, u"+--"_s);
    EXPECT_TRUE(sim.soapRequests(u"ValidateB2B_3"_s).isEmpty());
}
