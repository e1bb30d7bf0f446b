/*
 * Checks the SOAP layer without a network: requests are written to bytes and parsed back with
 * QDomDocument, and answers are built by hand as bytes and given to the reader. Both directions
 * are driven by the contracts, which supply operation names, parameter types, result types and
 * record types, so the contract tables are checked as well. Small helpers wrap a body fragment in
 * an envelope and turn a thrown SoapError into a value that can be examined. The last test
 * exercises the XML parsing step on its own.
 */
#include "SoapEnvelope.h"
#include "ITQCalcService.h"
#include "IZK4PublicSOAP.h"
#include "SafeXml.h"
#include "SoapError.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Looks the operation up by its exact name in the calc contract. The check is an EXPECT because
// googletest's ASSERT macros return without a value and so can't be used in a function that
// returns one.
const SoapOperation &calcOperation(const QString &name)
{
    const SoapOperation *op = ITQCalcServiceContract().operation(name);
    EXPECT_NE(op, nullptr) << name.toStdString();
    return *op;
}

// Puts the content into the body unescaped, so callers pass finished XML: nothing at all, one
// response element, or several siblings when an answer uses references.
QByteArray answerEnvelope(const QByteArray &bodyContent)
{
    // This declaration is exactly 38 bytes long. The entity cases further down cut it off with
    // mid(38) to put their own prolog in front, so a change to its text must be carried over to
    // that number.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Body>"
           + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Names the wrapper element after the operation plus "Response": "CheckStatus" gives
// NS1:CheckStatusResponse. Passing a different operation to the reader than to this helper is how
// a mismatched answer is produced.
QByteArray textAnswer(const QByteArray &operation, const QByteArray &returnElement)
{
    return answerEnvelope("<NS1:" + operation + "Response xmlns:NS1=\"urn:TQCalcServiceIntf-ITQCalcService\">"
                          + returnElement + "</NS1:" + operation + "Response>");
}

// Returns a copy of the error that reading the answer throws, so a test can look at kind, message
// and fault details in plain expressions. Exceptions of other types pass through and fail the
// test.
SoapError readError(const QByteArray &answer, const QString &operation = u"GetCalculation2"_s)
{
    try {
        ReadSoapAnswer(answer, ITQCalcServiceContract(), calcOperation(operation));
    } catch (const SoapError &e) {
        return e;
    }
    // Without an exception the failure is recorded but the test goes on. The Transport kind
    // returned here matches none of the kinds the callers expect, so their own checks fail too.
    ADD_FAILURE() << "no error for " << answer.left(200).toStdString();
    return SoapError(SoapError::Kind::Transport, QString());
}

} // namespace

// Pins sample positions, parameter counts and result types of both contracts. An operation
// inserted, removed or moved in a table shifts the indexes and shows up here.
TEST(SoapContracts, DeclareTheOperationsInTheirOrder)
{
    const SoapContract &calc = ITQCalcServiceContract();
    // ASSERT rather than EXPECT, since the lines below index into the list. Indexes start at 0, so
    // 42 is the last of the 43 operations.
    ASSERT_EQ(calc.operations.size(), 43);
    EXPECT_EQ(calc.operations[0].name, u"GetCalculation2"_s);
    EXPECT_EQ(calc.operations[21].name, u"CheckStatus"_s);
    EXPECT_TRUE(calc.operations[21].parameters.isEmpty());
    EXPECT_EQ(calc.operations[27].name, u"GetConnectUpdates"_s);
    EXPECT_EQ(calc.operations[38].name, u"UploadOrderToPlatform"_s);
    EXPECT_EQ(calc.operations[38].result, SoapType::Record);
    EXPECT_EQ(calc.operations[42].name, u"GetCustomerData"_s);
    EXPECT_EQ(calc.soapAction(calc.operations[0]), u"urn:TQCalcServiceIntf-ITQCalcService#GetCalculation2"_s);
    ASSERT_EQ(calc.recordTypes.size(), 2);
    // A record type has two names: the class name ends in 2, while the wire name doesn't. It is
    // the wire name that answers carry in xsi:type, as the record test below shows.
    EXPECT_EQ(calc.recordTypes[0].className, u"UploadOrderToPlatformResponse2"_s);
    EXPECT_EQ(calc.recordTypes[0].wireName, u"UploadOrderToPlatformResponse"_s);
    EXPECT_EQ(calc.recordTypes[1].wireName, u"DownloadOrderFromPlatformResponse"_s);

    const SoapContract &pub = IZK4PublicSOAPContract();
    ASSERT_EQ(pub.operations.size(), 22);
    EXPECT_EQ(pub.operations[8].name, u"ValidateB2B_3"_s);
    EXPECT_EQ(pub.operations[11].name, u"CheckStatus"_s);
    EXPECT_EQ(pub.operations[21].name, u"WriteRemoteLagerausfallSOAPWithNr"_s);
    EXPECT_EQ(pub.operations[21].parameters.size(), 16);
    EXPECT_EQ(pub.operations[20].parameters.size(), 12);
    EXPECT_EQ(pub.operations[15].result, SoapType::None);
    EXPECT_EQ(pub.soapAction(pub.operations[8]), u"urn:ZK4PublicSOAPIntf-IZK4PublicSOAP#ValidateB2B_3"_s);
    EXPECT_TRUE(pub.recordTypes.isEmpty());
}

// Arguments are given by position, while the request names and types them from the contract. The
// second argument, the int 1234567, must therefore come out as an element customerid with type
// xsd:int and text 1234567.
TEST(SoapEnvelope, RequestIsRpcEncodedWithNamedTypedParameters)
{
    const QByteArray request = WriteSoapRequest(
        ITQCalcServiceContract(), calcOperation(u"GetCalculation2"_s), {u"VEJK"_s, 1234567, u"pw"_s, u"3C3F"_s});
    QDomDocument doc;
    // The second argument turns on namespace processing. Without it localName() and namespaceURI()
    // would be empty and the checks below could not work.
    ASSERT_TRUE(doc.setContent(request, true));
    const QDomElement envelope = doc.documentElement();
    EXPECT_EQ(envelope.localName(), u"Envelope"_s);
    EXPECT_EQ(envelope.namespaceURI(), u"http://schemas.xmlsoap.org/soap/envelope/"_s);
    // Taking the first child element also requires that no header element precedes the body.
    const QDomElement body = envelope.firstChildElement();
    EXPECT_EQ(body.localName(), u"Body"_s);
    EXPECT_EQ(body.attributeNS(u"http://schemas.xmlsoap.org/soap/envelope/"_s, u"encodingStyle"_s),
        u"http://schemas.xmlsoap.org/soap/encoding/"_s);
    const QDomElement op = body.firstChildElement();
    EXPECT_EQ(op.localName(), u"GetCalculation2"_s);
    EXPECT_EQ(op.namespaceURI(), u"urn:TQCalcServiceIntf-ITQCalcService"_s);
    struct Expected
    {
        QString name, type, text;
    };
    const Expected expected[]
        = {{u"manufacturer"_s, u"xsd:string"_s, u"VEJK"_s}, {u"customerid"_s, u"xsd:int"_s, u"1234567"_s},
            {u"password"_s, u"xsd:string"_s, u"pw"_s}, {u"XMLRequest"_s, u"xsd:string"_s, u"3C3F"_s}};
    // Walks the expected list and the sibling elements in step, so order counts as well as
    // content. The null check inside the loop catches a missing parameter, the one after it a
    // surplus parameter.
    QDomElement p = op.firstChildElement();
    for (const Expected &e : expected) {
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.localName(), e.name);
        EXPECT_TRUE(p.namespaceURI().isEmpty()) << "parameters are unqualified";
        EXPECT_EQ(p.attributeNS(u"http://www.w3.org/2001/XMLSchema-instance"_s, u"type"_s), e.type);
        EXPECT_EQ(p.text(), e.text);
        p = p.nextSiblingElement();
    }
    EXPECT_TRUE(p.isNull());

    // An operation without parameters still gets its own element, and that element must hold no
    // child nodes, not even white space.
    const QByteArray status = WriteSoapRequest(ITQCalcServiceContract(), calcOperation(u"CheckStatus"_s), {});
    ASSERT_TRUE(doc.setContent(status, true));
    const QDomElement checkStatus = doc.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(checkStatus.localName(), u"CheckStatus"_s);
    EXPECT_FALSE(checkStatus.hasChildNodes());
}

TEST(SoapEnvelope, RequestKeepsTextAsItIsAndWritesNumbersWithoutLocale)
{
    // Mixes line breaks, leading blanks, umlauts and markup characters. An XML parser turns a
    // literal CR LF into a single LF, so the text only comes back equal if the CR was written as a
    // character reference.
    const QString order = u"<b2bRezod>\r\n  Grüße & <\"Ü\">\r\n</b2bRezod>"_s;
    const SoapOperation &send = calcOperation(u"SendXMLOrder"_s);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(WriteSoapRequest(ITQCalcServiceContract(), send, {u""_s, -5, u""_s, order}), true));
    const QDomElement op = doc.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(op.lastChildElement().text(), order) << "CR must survive the receiver's line-end handling";
    EXPECT_EQ(op.firstChildElement().nextSiblingElement().text(), u"-5"_s);

    const SoapOperation &shape = calcOperation(u"PutTraceShape"_s);
    // Doubles take the shortest form with a point as separator: 52.25 stays as it is, -0.1 gains
    // no rounding digits and 18.0 becomes 18. mid(5, 3) skips the five texts in front of them.
    ASSERT_TRUE(doc.setContent(WriteSoapRequest(ITQCalcServiceContract(), shape,
                                   {u"m"_s, u"c"_s, u"u"_s, u"p"_s, u"oma"_s, 52.25, -0.1, 18.0, u"n"_s}),
        true));
    QStringList values;
    for (QDomElement p = doc.documentElement().firstChildElement().firstChildElement().firstChildElement(); !p.isNull();
         p = p.nextSiblingElement())
        values.append(p.text());
    EXPECT_EQ(values.mid(5, 3), (QStringList {u"52.25"_s, u"-0.1"_s, u"18"_s}));

    const SoapOperation *isForce = IZK4PublicSOAPContract().operation(u"IsForceRXSOAP"_s);
    ASSERT_NE(isForce, nullptr);
    // Eleven equal texts are enough here: the check is only that the request can be written and
    // parsed again.
    QVariantList args(11, QVariant(u"x"_s));
    ASSERT_TRUE(doc.setContent(WriteSoapRequest(IZK4PublicSOAPContract(), *isForce, args), true));

    const SoapOperation *reserve = IZK4PublicSOAPContract().operation(u"ReserveStockSOAP"_s);
    // Mixes int, text, double and bool in one call. The bool is then looked up by element name and
    // must be the word true with type xsd:boolean, not 1.
    const QVariantList reserveArgs {1, 2, u"R"_s, 3, u"A"_s, u"65"_s, 1.5, -0.75, 0.0, true, 1};
    ASSERT_TRUE(doc.setContent(WriteSoapRequest(IZK4PublicSOAPContract(), *reserve, reserveArgs), true));
    const QDomElement elliptic
        = doc.documentElement().firstChildElement().firstChildElement().firstChildElement(u"Elliptisch"_s);
    EXPECT_EQ(elliptic.text(), u"true"_s);
    EXPECT_EQ(elliptic.attributeNS(u"http://www.w3.org/2001/XMLSchema-instance"_s, u"type"_s), u"xsd:boolean"_s);
}

// Bad arguments must be refused while the request is being written, with the kind BadRequest,
// which sets them apart from trouble with an answer.
TEST(SoapEnvelope, RequestRefusesWhatCannotBeSent)
{
    const SoapOperation &get = calcOperation(u"GetCalculation2"_s);
    struct Case
    {
        const char *what;
        QVariantList args;
    };
    // The operation takes four arguments, so three are too few. The text "1" is refused although
    // it looks like a number, so no conversion is attempted. U+0001 is not allowed in XML 1.0 even
    // as a character reference, so escaping can't rescue it.
    const Case cases[] = {
        {"too few arguments", {u"m"_s, 1, u"p"_s}},
        {"a text where a number belongs", {u"m"_s, u"1"_s, u"p"_s, u"x"_s}},
        {"a control character", {u"m"_s, 1, u"secret-pw"_s, u"a\u0001b"_s}},
    };
    for (const Case &c : cases) {
        try {
            WriteSoapRequest(ITQCalcServiceContract(), get, c.args);
            ADD_FAILURE() << c.what;
        } catch (const SoapError &e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadRequest) << c.what;
            // Only the last case carries this password, and its bad character sits in the argument
            // after it. The message must describe the problem without repeating the other
            // arguments.
            EXPECT_FALSE(e.message().contains(u"secret-pw"_s));
        }
    }
}

// The result's type comes from the contract: the same reading works whether or not the return
// element carries xsi:type, and the QVariant holds a string, double or bool accordingly.
TEST(SoapEnvelope, AnswerResultInlineOrByReference)
{
    const SoapContract &calc = ITQCalcServiceContract();
    EXPECT_EQ(ReadSoapAnswer(textAnswer("CheckStatus", "<return xsi:type=\"xsd:string\">OK</return>"), calc,
                  calcOperation(u"CheckStatus"_s)),
        QVariant(u"OK"_s));
    // The character reference &#13; escapes line-end handling, so together with the line feed
    // after it the result holds CR LF. Escaped angle brackets come back as plain text.
    EXPECT_EQ(ReadSoapAnswer(textAnswer("CheckStatus", "<return>a&#13;\nb &lt;x&gt;</return>"), calc,
                  calcOperation(u"CheckStatus"_s)),
        QVariant(u"a\r\nb <x>"_s));
    // A nil result of a string operation is a string, not an invalid QVariant. QString treats null
    // and empty as equal, so this comparison doesn't tell those two apart.
    EXPECT_EQ(
        ReadSoapAnswer(textAnswer("CheckStatus", "<return xsi:nil=\"true\"/>"), calc, calcOperation(u"CheckStatus"_s)),
        QVariant(QString()));
    // The return element is only a pointer here: href "#7" leads to the element with id 7, which
    // stands beside the response in the body, not inside it. A second element in the body must
    // therefore not be taken as an error.
    const QByteArray byReference
        = answerEnvelope("<NS1:CheckStatusResponse xmlns:NS1=\"urn:TQCalcServiceIntf-ITQCalcService\">"
                         "<return href=\"#7\"/></NS1:CheckStatusResponse><x id=\"7\">OK</x>");
    EXPECT_EQ(ReadSoapAnswer(byReference, calc, calcOperation(u"CheckStatus"_s)), QVariant(u"OK"_s));

    const SoapContract &pub = IZK4PublicSOAPContract();
    // Same shape as textAnswer, but with the namespace of the public service.
    auto publicAnswer = [](const QByteArray &op, const QByteArray &ret) {
        return answerEnvelope("<NS1:" + op + "Response xmlns:NS1=\"urn:ZK4PublicSOAPIntf-IZK4PublicSOAP\">" + ret
                              + "</NS1:" + op + "Response>");
    };
    EXPECT_EQ(ReadSoapAnswer(
                  publicAnswer("ReserveStockSOAP", "<return>2.5</return>"), pub, *pub.operation(u"ReserveStockSOAP"_s)),
        QVariant(2.5));
    // XML Schema writes infinity as INF or -INF, so the reader has to accept these words as a
    // double. std::isinf is true for either sign.
    EXPECT_TRUE(std::isinf(ReadSoapAnswer(
        publicAnswer("ReserveStockSOAP", "<return>-INF</return>"), pub, *pub.operation(u"ReserveStockSOAP"_s))
                               .toDouble()));
    EXPECT_EQ(
        ReadSoapAnswer(publicAnswer("IsForceRXSOAP", "<return>true</return>"), pub, *pub.operation(u"IsForceRXSOAP"_s)),
        QVariant(true));
    // a procedure returns nothing, even when its answer carries an element
    EXPECT_FALSE(ReadSoapAnswer(publicAnswer("FreeSinglereservationSOAP", "<return>1</return>"), pub,
        *pub.operation(u"FreeSinglereservationSOAP"_s))
                     .isValid());
}

// A record result arrives as a map of field values, which fromSoap turns into the typed structure.
// Both the inline form and the form with references must lead there.
TEST(SoapEnvelope, RecordTypeIsReadIntoItsFields)
{
    const QByteArray inlineForm = textAnswer("UploadOrderToPlatform",
        "<return xsi:type=\"NS2:UploadOrderToPlatformResponse\" xmlns:NS2=\"urn:TQCalcServiceIntf\">"
        "<url>http://platform/1</url><errorCode>3</errorCode><errorText>late</errorText></return>");
    const UploadOrderToPlatformResponse2 upload = UploadOrderToPlatformResponse2::fromSoap(
        ReadSoapAnswer(inlineForm, ITQCalcServiceContract(), calcOperation(u"UploadOrderToPlatform"_s)).toMap());
    EXPECT_EQ(upload.url, u"http://platform/1"_s);
    EXPECT_EQ(upload.errorCode, 3);
    EXPECT_EQ(upload.errorText, u"late"_s);
    // The answer has no such element; a missing field reads as empty text and is no error.
    EXPECT_EQ(upload.errorTextUser, u""_s);

    // References are nested: return points to the record with id 1, whose errorCode points on to
    // id 2, so they must be followed for fields as well as for the result. The replace call
    // inserts both targets just before the body ends. The order is XML escaped as text and is
    // unescaped once, not parsed into elements.
    const QByteArray multiRef
        = textAnswer("DownloadOrderFromPlatform", "<return href=\"#1\"/>")
              .replace("</SOAP-ENV:Body>",
                  "<NS2:DownloadOrderFromPlatformResponse id=\"1\" xsi:type=\"NS2:DownloadOrderFromPlatformResponse\" "
                  "xmlns:NS2=\"urn:TQCalcServiceIntf\"><b2bxmlorder>&lt;b2bRezod/&gt;</b2bxmlorder>"
                  "<errorCode href=\"#2\"/></NS2:DownloadOrderFromPlatformResponse><n id=\"2\">0</n></SOAP-ENV:Body>");
    const DownloadOrderFromPlatformResponse2 download = DownloadOrderFromPlatformResponse2::fromSoap(
        ReadSoapAnswer(multiRef, ITQCalcServiceContract(), calcOperation(u"DownloadOrderFromPlatform"_s)).toMap());
    EXPECT_EQ(download.b2bxmlorder, u"<b2bRezod/>"_s);
    EXPECT_EQ(download.errorCode, 0);

    // The answer names the download record where the contract declares the upload record. The
    // prefix NS2 stands inside an attribute value, so leaving it undeclared keeps the XML
    // well-formed.
    const SoapError wrongType
        = readError(textAnswer("UploadOrderToPlatform", "<return xsi:type=\"NS2:DownloadOrderFromPlatformResponse\"/>"),
            u"UploadOrderToPlatform"_s);
    EXPECT_EQ(wrongType.kind(), SoapError::Kind::BadAnswer);
}

// Each broken answer must end in a SoapError of the right kind. Since nearly all cases share
// BadAnswer, the message fragment is what shows that the intended check caught it.
TEST(SoapEnvelope, MalformedAnswersGiveAClearError)
{
    struct Case
    {
        const char *what;
        QByteArray answer;
        SoapError::Kind kind;
        QString inMessage;
    };
    // left(150) cuts inside the Envelope start tag. The SOAP 1.2 case has the right local name but
    // another namespace, so both must be compared. In the entity cases mid(38) drops the helper's
    // XML declaration, because one may only stand at the very start and the document type has to
    // follow it. Even the internal entity, which would merely expand to OK, is refused.
    const Case cases[] = {
        {"empty", "", SoapError::Kind::BadAnswer, u"empty"_s},
        {"not XML", "Internal Server Error <html>", SoapError::Kind::BadAnswer, u"not well-formed"_s},
        {"cut off", textAnswer("GetCalculation2", "<return>abc</return>").left(150), SoapError::Kind::BadAnswer,
            u"not well-formed"_s},
        {"not an envelope", "<TQCalcResult/>", SoapError::Kind::BadAnswer, u"envelope"_s},
        {"SOAP 1.2 envelope", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
            SoapError::Kind::BadAnswer, u"envelope"_s},
        {"no body", answerEnvelope("").replace("<SOAP-ENV:Body></SOAP-ENV:Body>", ""), SoapError::Kind::BadAnswer,
            u"no SOAP body"_s},
        {"empty body", answerEnvelope(""), SoapError::Kind::BadAnswer, u"empty"_s},
        {"answer of another operation", textAnswer("CheckStatus", "<return>OK</return>"), SoapError::Kind::BadAnswer,
            u"CheckStatusResponse instead of GetCalculation2Response"_s},
        {"no result", textAnswer("GetCalculation2", "<result>x</result>"), SoapError::Kind::BadAnswer, u"no result"_s},
        {"dangling reference", textAnswer("GetCalculation2", "<return href=\"#9\"/>"), SoapError::Kind::BadAnswer,
            u"missing element"_s},
        {"reference outside", textAnswer("GetCalculation2", "<return href=\"http://x/y\"/>"),
            SoapError::Kind::BadAnswer, u"outside"_s},
        {"fault",
            answerEnvelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                           "<faultstring>Access violation</faultstring></SOAP-ENV:Fault>"),
            SoapError::Kind::Fault, u"Access violation"_s},
        {"internal entity",
            "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x \"OK\">]>"
                + textAnswer("GetCalculation2", "<return>&x;</return>").mid(38),
            SoapError::Kind::BadAnswer, u"document type"_s},
        {"external entity",
            "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                + textAnswer("GetCalculation2", "<return>&x;</return>").mid(38),
            SoapError::Kind::BadAnswer, u"document type"_s},
    };
    for (const Case &c : cases) {
        const SoapError e = readError(c.answer);
        EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(c.inMessage)) << c.what << ": " << e.message().toStdString();
    }
    // Code and text of a fault are also available separately from the message, and the code keeps
    // its prefix.
    const SoapError fault = readError(answerEnvelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                                                     "<faultstring>bad login</faultstring></SOAP-ENV:Fault>"));
    EXPECT_EQ(fault.faultCode(), u"SOAP-ENV:Client"_s);
    EXPECT_EQ(fault.faultString(), u"bad login"_s);

    const SoapContract &pub = IZK4PublicSOAPContract();
    // 5000 digits followed by an x: a long value that fails as a number only at its last
    // character. It would swell the error message if it were quoted whole, hence the limit of 200
    // characters below.
    const QByteArray notNumber = answerEnvelope("<NS1:ReserveStockSOAPResponse xmlns:NS1=\"urn:x\"><return>"
                                                + QByteArray(5000, '9') + "x</return></NS1:ReserveStockSOAPResponse>");
    try {
        ReadSoapAnswer(notNumber, pub, *pub.operation(u"ReserveStockSOAP"_s));
        ADD_FAILURE() << "a result that is not a number";
    } catch (const SoapError &e) {
        EXPECT_EQ(e.kind(), SoapError::Kind::BadAnswer);
        EXPECT_LT(e.message().size(), 200) << "the error quotes only the start of the value";
    }
}

// Covers the parser's return value and error text directly. A comment ahead of the root element is
// accepted, a document type is refused even though the rest is well-formed.
TEST(SafeXml, ReadsWellFormedDocumentsAndRefusesDocumentTypes)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(ParseXmlSafely("<?xml version=\"1.0\"?><!-- note --><a><b>1</b></a>", doc, &error));
    EXPECT_EQ(doc.documentElement().firstChildElement().text(), u"1"_s);
    EXPECT_FALSE(ParseXmlSafely("<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a/>", doc, &error));
    EXPECT_TRUE(error.contains(u"document type"_s));
    EXPECT_FALSE(ParseXmlSafely("<a><b></a>", doc, &error));
    EXPECT_TRUE(error.startsWith(u"line 1"_s)) << error.toStdString();
}
