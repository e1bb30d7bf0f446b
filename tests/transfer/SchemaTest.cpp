/*
 * Tests the order schema itself, in both directions. The sample document must pass as it stands;
 * then one edit at a time is made to a fresh copy, and the schema must reject each result. All
 * verdicts come from CheckAgainstSchema, so xmllint and the test data directory are needed.
 */
#include "SchemaCheck.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The hand-written document holds every part of the format once; each
// change below breaks one rule of it.
TEST(OrderDocumentSchemaTest, AcceptsTheFullDocumentAndRejectsEachBrokenRule)
{
    const QByteArray full = readFileBytes(TransferDataPath(u"sample-order.xml"_s));
    ASSERT_FALSE(full.isEmpty());
    const SchemaVerdict fine = CheckAgainstSchema(full);
    // The unchanged document has to pass first, otherwise a rejection further down would prove
    // nothing about the rule that was broken.
    EXPECT_TRUE(fine.valid) << fine.errors.toStdString();

    const struct
    {
        const char *what;
        // The from text must match the sample byte for byte, including line breaks, indentation
        // and the two UTF-8 bytes of the umlaut. Reformatting the sample therefore means changing
        // these strings too.
        QByteArray from, to;
    } broken[] = {
        {"box height before box width", "<boxWidth>52</boxWidth>\n          <boxHeight>38.4</boxHeight>",
         "<boxHeight>38.4</boxHeight>\n          <boxWidth>52</boxWidth>"},
        {"referenceText before referenceNo", "<referenceNo>K-17</referenceNo>\n      <referenceText>M\xc3\xbcller,Hans</referenceText>",
         "<referenceText>M\xc3\xbcller,Hans</referenceText>\n      <referenceNo>K-17</referenceNo>"},
        {"a material outside its set", "<material>DRILLED</material>", "<material>WOOD</material>"},
        {"a position type outside its set", "posType=\"RELATION\"", "posType=\"MIDDLE\""},
        {"a lens side outside its set", "side=\"LEFT\" balancingLens", "side=\"BOTH\" balancingLens"},
        {"a decimal comma", "<boxHeight>38.4</boxHeight>", "<boxHeight>38,4</boxHeight>"},
        {"lower-case hex in the shape record", "52454D3D313B0D0A", "52454d3d313b0d0a"},
        {"a time stamp without its suffix", "2026-12-18T09:05:07.0Z", "2026-12-18T09:05:07"},
        {"matching flag true", "<prismMatching>false</prismMatching>", "<prismMatching>true</prismMatching>"},
        {"the order number left out", "<ZK4ConnectOrderNr>502</ZK4ConnectOrderNr>\n          </experimental>\n        </lens>\n        <frame",
         "</experimental>\n        </lens>\n        <frame"},
        {"a chamfer outside its set", "<chamfer position=\"FRONT\">MEDIUM</chamfer>",
         "<chamfer position=\"FRONT\">WIDE</chamfer>"},
        {"multiplePair after a stock lens", "</stockLens>\n",
         "</stockLens>\n<multiplePair><referenceNo>1</referenceNo><referenceCountNo>1</referenceCountNo></multiplePair>\n"},
        {"the environment left out", "<COMPUTERNAME>KASSE1</COMPUTERNAME>", ""},
    };
    for (const auto &b : broken) {
        // Without this check a text no longer in the sample would leave the copy unchanged, and
        // the failure below would wrongly point at the schema.
        ASSERT_TRUE(full.contains(b.from)) << b.what;
        QByteArray document = full;
        // Replaces every occurrence, so a text that appears for both lenses is changed in both.
        document.replace(b.from, b.to);
        EXPECT_FALSE(CheckAgainstSchema(document).valid) << b.what;
    }
}

} // namespace
