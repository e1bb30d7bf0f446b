/*
 * Drives GetCalculation2 against a simulated supplier that misbehaves in a chosen way and checks
 * the SoapError that comes out: its kind, its text and the absence of the password. A test first
 * sets the behaviour or description on sim and then calls calculationError, which turns the raised
 * error into a value to inspect. The description is fetched as part of the same call, so faults in
 * it and faults in the answer take the same path. The transport belongs to the fixture, so a limit
 * changed on it holds for the later calls of that test.
 */
#include "ITQCalcService.h"
#include "ServiceTestSupport.h"
#include "SoapError.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Searched for in messages, fault strings and the log, so it has to be a text that would not turn
// up there for any other reason.
const QString Password = u"Geheim-7391"_s;

class SoapFailuresTest : public ::testing::Test
{
protected:
    // Declared before folder, whose constructor takes it; the reverse order of destruction also
    // keeps it alive until folder is gone.
    SupplierSim sim;
    ProgramFolder folder {sim};
    HttpSoapTransport transport;

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a dead
        // simulator.
        ASSERT_TRUE(sim.isRunning());
        // Keeps the stalled cases short. The "no answer" case expects this number in its message,
        // so change both together.
        transport.setReceiveTimeoutMs(500);
        Init::DebugMode = true;
    }

    // GetCalculation2 through the WSDL form; the error it raises.
    SoapError calculationError(const QString &wsdlAddress)
    {
        // Stands outside the try: an error raised here would escape instead of being returned. The
        // description cases therefore rely on the WSDL being fetched during GetCalculation2.
        const auto service = GetITQCalcService(true, wsdlAddress, &transport, 0);
        try {
            service->GetCalculation2(u"VEJK"_s, 1234567, Password, u"3C3E"_s);
        } catch (const SoapError &e) {
            return e;
        }
        // FAIL() would need a void function. The BadRequest returned next is a kind that no test
        // here expects, so the caller's kind check fails as well.
        ADD_FAILURE() << "the call did not fail";
        return SoapError(SoapError::Kind::BadRequest, QString());
    }
};

} // namespace

TEST_F(SoapFailuresTest, BadAnswersEndTheCallWithAClearError)
{
    // Well-formed and shaped like a proper GetCalculation2 answer, so that its document type is
    // what gets it refused.
    const QByteArray entityAnswer
        = "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY pw SYSTEM \"file:///etc/hostname\">]>"
          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
          "<NS1:GetCalculation2Response xmlns:NS1=\"urn:TQCalcServiceIntf-ITQCalcService\"><return>&pw;</return>"
          "</NS1:GetCalculation2Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    struct Case
    {
        const char *what;
        QString target; // behaviour file; empty: a raw answer
        QString mode;
        SoapError::Kind kind;
        // Part of the text the message must contain. An empty one is contained in every message,
        // so that row checks only the kind and the common start.
        QString inMessage;
    };
    // The kinds follow how far the exchange got: an answer that breaks off or has an HTTP error
    // status is Transport, one that arrives but cannot be used is BadAnswer. In the fault row the
    // simulator sends back "Login VEJK/1234567/Geheim-7391 refused" and the message must show ***
    // in place of the password. The last three rows disturb the description instead of the call.
    const Case cases[] = {
        {"connection closed", u"ITQCalcService.GetCalculation2"_s, u"refuse"_s, SoapError::Kind::Transport, QString()},
        {"no answer", u"ITQCalcService.GetCalculation2"_s, u"stall"_s, SoapError::Kind::Timeout, u"500 ms"_s},
        {"fault echoing the password", u"ITQCalcService.GetCalculation2"_s,
            u"fault Login VEJK/1234567/"_s + Password + u" refused"_s, SoapError::Kind::Fault,
            u"Login VEJK/1234567/*** refused"_s},
        {"not XML", u"ITQCalcService.GetCalculation2"_s, u"garbage"_s, SoapError::Kind::BadAnswer,
            u"not well-formed"_s},
        {"cut off", u"ITQCalcService.GetCalculation2"_s, u"cut"_s, SoapError::Kind::Transport, u"cut off"_s},
        {"10 MB that are not XML", u"ITQCalcService.GetCalculation2"_s, u"huge-garbage"_s, SoapError::Kind::BadAnswer,
            u"not well-formed"_s},
        {"HTTP error", u"ITQCalcService.GetCalculation2"_s, u"status 404"_s, SoapError::Kind::Transport, u"404"_s},
        {"empty answer", u"ITQCalcService.GetCalculation2"_s, u"empty"_s, SoapError::Kind::BadAnswer, u"empty"_s},
        {"entity in the answer", QString(), QString(), SoapError::Kind::BadAnswer, u"document type"_s},
        {"description never comes", u"ITQCalcService.WSDL"_s, u"stall"_s, SoapError::Kind::Timeout,
            u"service description"_s},
        {"description not XML", u"ITQCalcService.WSDL"_s, u"garbage"_s, SoapError::Kind::BadAnswer,
            u"service description"_s},
        {"description missing", u"ITQCalcService.WSDL"_s, u"status 500"_s, SoapError::Kind::Transport,
            u"service description"_s},
    };
    for (const Case &c : cases) {
        // One simulator serves all rows, so both behaviours and the stored answer are reset first.
        // Otherwise the stall of the second row would still hold in the rows that target the
        // description.
        sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, QString());
        sim.setBehaviour(u"ITQCalcService.WSDL"_s, QString());
        QFile::remove(sim.folder() + u"/answers/ITQCalcService.GetCalculation2.xml"_s);
        if (c.target.isEmpty())
            sim.setRawAnswer(u"GetCalculation2"_s, entityAnswer);
        else
            sim.setBehaviour(c.target, c.mode);
        const SoapError e = calculationError(sim.wsdlUrl());
        EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.message().toStdString();
        // The message names the call even when the description failed. The text stops at the colon
        // because the port is not fixed.
        EXPECT_TRUE(e.message().startsWith(u"ITQCalcService.GetCalculation2 at http://127.0.0.1:"_s))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(c.inMessage)) << c.what << ": " << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(Password)) << c.what;
        EXPECT_FALSE(e.faultString().contains(Password)) << c.what;
    }
    if (QFile::exists(Init::LogPath())) {
        // The password is plain ASCII, so its bytes are the same in UTF-8 and in the code page of
        // the log.
        EXPECT_FALSE(readFileBytes(Init::LogPath()).contains(Password.toUtf8()));
    }
}

TEST_F(SoapFailuresTest, DescriptionWithoutAUsableAddress)
{
    const QByteArray head = "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">";
    const QByteArray service = "<service name=\"ITQCalcServiceservice\"><port name=\"ITQCalcServicePort\">";
    // Each row spoils one thing: the first has a matching port under the wrong service name, the
    // third an address that is not an HTTP one.
    const struct
    {
        const char *what;
        QByteArray wsdl;
    } cases[] = {
        {"another service", head
                                + "<service name=\"Other\"><port name=\"ITQCalcServicePort\"><soap:address "
                                  "location=\"{{BASE}}/x\"/></port></service></definitions>"},
        {"no address", head + service + "</port></service></definitions>"},
        {"a file address",
            head + service + "<soap:address location=\"file:///etc/passwd\"/></port></service></definitions>"},
        {"not a description", "<html><body>Wartung</body></html>"},
    };
    for (const auto &c : cases) {
        sim.setWsdl(c.wsdl);
        const SoapError e = calculationError(sim.wsdlUrl());
        EXPECT_EQ(e.kind(), SoapError::Kind::BadAnswer) << c.what << ": " << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"service description"_s)) << c.what << ": " << e.message().toStdString();
    }
    // A description without a usable address ends the call before any SOAP request goes out.
    EXPECT_TRUE(sim.soapRequests().isEmpty());
}

TEST_F(SoapFailuresTest, NothingListening)
{
    // Here the description itself cannot be fetched, because nothing accepts the connection.
    const SoapError e
        = calculationError(SupplierSim::refusingUrl(u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s));
    EXPECT_EQ(e.kind(), SoapError::Kind::Transport);
    EXPECT_FALSE(e.message().isEmpty());
}

TEST_F(SoapFailuresTest, LongAnswerIsReadWholeUpToTheTransportLimit)
{
    sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, u"huge"_s);
    const auto service = GetITQCalcService(true, sim.wsdlUrl(), &transport, 0);
    const QString result = service->GetCalculation2(u"VEJK"_s, 1, Password, u"3C3E"_s);
    EXPECT_EQ(result.size(), 10 * 1024 * 1024);
    // Together with the size of 10485760 this shows that no character was lost or altered on the
    // way.
    EXPECT_EQ(result.count(u'A'), result.size());

    // The simulator still gives the huge answer, now ten times the limit of 1048576 bytes.
    // Exceeding it is a Transport error, not a shortened result.
    transport.maxAnswerBytes = 1024 * 1024;
    const SoapError e = calculationError(sim.wsdlUrl());
    EXPECT_EQ(e.kind(), SoapError::Kind::Transport);
    EXPECT_TRUE(e.message().contains(u"longer than 1048576 bytes"_s)) << e.message().toStdString();
}
