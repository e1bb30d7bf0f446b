#include "ITQCalcService.h"
#include "OrderStatusImport.h"
#include "SoapEnvelope.h"
#include "SoapError.h"
#include "XmlLimits.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Answers whose elements nest far deeper than any real answer: refused with
// the reader's usual error before a tree is built, never a crash. Answers
// with deep but bounded nesting still read.

namespace {

QByteArray nested(int depth, const QByteArray &inside = {})
{
    return QByteArray("<a>").repeated(depth) + inside + QByteArray("</a>").repeated(depth);
}

QByteArray calculationAnswer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><NS1:GetCalculation2Response xmlns:NS1=\"urn:TQCalcServiceIntf-ITQCalcService\">"
           "<return href=\"#1\"/></NS1:GetCalculation2Response>"
        + inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

QString statusBatch(const QByteArray &inner)
{
    return QString::fromUtf8("<OrderStatus><ConfirmationId>77</ConfirmationId><items><item>" + inner
        + "<orderStatus>OPEN</orderStatus></item></items></OrderStatus>");
}

const SoapOperation &getCalculation2()
{
    return *ITQCalcServiceContract().operation(u"GetCalculation2");
}

} // namespace

TEST(DeepXml, SoapAnswerBeyondTheLimitIsABadAnswer)
{
    for (int depth : { 50000, 10000, MaxXmlDepth }) {
        SCOPED_TRACE(depth);
        try {
            ReadSoapAnswer(calculationAnswer(nested(depth)), ITQCalcServiceContract(), getCalculation2());
            ADD_FAILURE() << "read";
        } catch (const SoapError &e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadAnswer);
            EXPECT_TRUE(e.message().contains(u"nest deeper than 256 levels"_s)) << e.message().toStdString();
        }
    }
}

TEST(DeepXml, SoapAnswerWithinTheLimitReads)
{
    // the referenced result sits 240 levels down in the body
    const QByteArray inner = nested(240, "<b id=\"1\">the result</b>");
    EXPECT_EQ(ReadSoapAnswer(calculationAnswer(inner), ITQCalcServiceContract(), getCalculation2()).toString(),
        u"the result"_s);
}

TEST(DeepXml, StatusBatch)
{
    OrderStatusBatch batch;
    QString error;
    for (int depth : { 50000, 1000 }) {
        EXPECT_FALSE(ParseOrderStatusBatch(statusBatch(nested(depth)), batch, &error)) << depth;
        EXPECT_TRUE(error.contains(u"nest deeper"_s)) << error.toStdString();
        EXPECT_TRUE(batch.items.isEmpty());
    }
    ASSERT_TRUE(ParseOrderStatusBatch(statusBatch(nested(200)), batch, &error)) << error.toStdString();
    ASSERT_EQ(batch.items.size(), 1);
    EXPECT_EQ(batch.items[0].status, u"OPEN"_s);
    EXPECT_EQ(batch.confirmationId, u"77"_s);
}

TEST(DeepXml, DepthIsCountedPerBranch)
{
    // many siblings and a long document are no depth
    const QByteArray wide = "<r>" + QByteArray("<a><b/></a>").repeated(100000) + "</r>";
    EXPECT_TRUE(XmlDepthWithin(wide));
    EXPECT_TRUE(XmlDepthWithin(nested(MaxXmlDepth)));
    QString error;
    EXPECT_FALSE(XmlDepthWithin(nested(MaxXmlDepth + 1), MaxXmlDepth, &error));
    EXPECT_EQ(error, u"line 1: elements nest deeper than 256 levels"_s);
    EXPECT_FALSE(XmlDepthWithin(QString::fromLatin1(nested(300)), 299));
    // what is not well-formed is left to the parser
    EXPECT_TRUE(XmlDepthWithin(QByteArray("<a><b></a>")));
}

TEST(DeepXml, LimitedParseNamesTheFirstFaultOfTheText)
{
    // the depth is measured on the tree of one read; a refused text gives
    // the refusal of the text's first fault, nesting or form
    const QByteArray deep = nested(MaxXmlDepth + 1);
    // markup that holds what looks like tags and is none
    const QByteArray closes = QByteArray("</a>").repeated(300);
    QByteArray quotedEnds;
    for (int i = 0; i <= MaxXmlDepth; ++i)
        quotedEnds = "<a x=\"/>\" y='>'>" + quotedEnds + "</a>";
    const struct
    {
        const char *what;
        QByteArray xml;
        const char *error; // start of the message, empty when the text is read
    } cases[] = {
        { "deep, then badly formed", "<r>" + deep + "<b></c></r>", "line 1: elements nest deeper than 256 levels" },
        { "badly formed, then deep", "<r><b></c>" + deep + "</r>", "line 1, column " },
        { "deep and never closed", QByteArray("<a>").repeated(50000), "line 1: elements nest deeper than 256 levels" },
        { "shallow and never closed", QByteArray("<a>").repeated(20), "line 1, column " },
        { "as deep as allowed", nested(MaxXmlDepth), "" },
        { "closing tags in a comment", "<r><!--" + closes + "-->" + deep + "</r>", "line 1: elements nest deeper" },
        { "closing tags in CDATA", "<r><![CDATA[" + closes + "]]>" + deep + "</r>", "line 1: elements nest deeper" },
        { "closing tags in an instruction", "<?p " + closes + "?><r>" + deep + "</r>", "line 1: elements nest deeper" },
        { "tag ends in quoted values", quotedEnds, "line 1: elements nest deeper" },
        { "all of them within the limit",
            "<r><!--" + closes + "--><![CDATA[" + closes + "]]><?p <a>?>" + nested(MaxXmlDepth - 1) + "</r>", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const XmlNamespaces namespaces : { XmlNamespaces::Ignored, XmlNamespaces::Processed }) {
            QDomDocument doc;
            QString error;
            EXPECT_EQ(ParseXmlLimited(c.xml, doc, namespaces, &error), !*c.error);
            if (*c.error)
                EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
            else
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            QString textError;
            QDomDocument fromText;
            EXPECT_EQ(ParseXmlLimited(QString::fromLatin1(c.xml), fromText, namespaces, &textError), !*c.error);
            EXPECT_EQ(textError, error);
        }
    }
}

// A prefix that no declaration binds is a fault only where namespaces are
// processed: where they are ignored it must not end the count of the
// nesting, or the deep text behind it would be read into a tree.
TEST(DeepXml, AnUnboundPrefixDoesNotHideDeepNesting)
{
    const QByteArray xml = "<r><x:a>" + nested(MaxXmlDepth) + "</x:a></r>";
    for (const XmlNamespaces namespaces : { XmlNamespaces::Ignored, XmlNamespaces::Processed }) {
        QDomDocument doc;
        QString error;
        EXPECT_FALSE(ParseXmlLimited(xml, doc, namespaces, &error));
        EXPECT_EQ(error.startsWith(u"line 1: elements nest deeper than 256 levels"_s),
            namespaces == XmlNamespaces::Ignored) << error.toStdString();
    }
    QDomDocument doc;
    EXPECT_TRUE(ParseXmlLimited(QByteArray("<r><x:a>" + nested(MaxXmlDepth - 2) + "</x:a></r>"), doc,
        XmlNamespaces::Ignored, nullptr));
}

TEST(DeepXml, LimitedParseKeepsTheDocumentOfARefusedText)
{
    QDomDocument doc;
    ASSERT_TRUE(ParseXmlLimited(QByteArray("<kept/>"), doc, XmlNamespaces::Ignored, nullptr));
    EXPECT_FALSE(ParseXmlLimited(nested(MaxXmlDepth + 1), doc, XmlNamespaces::Ignored, nullptr));
    EXPECT_EQ(doc.documentElement().tagName(), u"kept"_s);
    // an accepted text replaces it, its namespaces processed when asked
    ASSERT_TRUE(
        ParseXmlLimited(QByteArray("<n:r xmlns:n=\"urn:x\"><n:c/></n:r>"), doc, XmlNamespaces::Processed, nullptr));
    EXPECT_EQ(doc.documentElement().firstChildElement().namespaceURI(), u"urn:x"_s);
    EXPECT_EQ(doc.documentElement().firstChildElement().localName(), u"c"_s);
}
