/*
 * Builds the order document for each row of a shared JSON file and compares it with a stored
 * golden document, once per database engine. A row goes into a test catalogue, is read back as
 * order terms, written as an item and completed with a fixed header and environment. Both
 * documents pass through the same canonical form, so blanks between elements, the time stamp and
 * the machine's values do not count. The document as written is also checked against the schema.
 */
#include "EnginesParam.h"
#include "OrderDocumentHeader.h"
#include "OrderEntryCatalogue.h"
#include "OrderItemWriter.h"
#include "SchemaCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The canonical form (xmllint --c14n, blanks between elements dropped) with
// the time stamp and the environment's values masked.
QString Canonical(const QByteArray &document)
{
    static const QRegularExpression stamp(u"(<dateTime step=\"CREATE\">)[^<]*(</dateTime>)"_s);
    // The closing tag must repeat the opening name. An empty value is masked too if it is written
    // with both tags; a self-closing element does not match and stays as it is.
    static const QRegularExpression env(u"<(COMPUTERNAME|CLIENTNAME|USERNAME)>[^<]*</\\1>"_s);
    QString masked = QString::fromUtf8(document);
    masked.replace(stamp, u"\\1MASKED\\2"_s);
    masked.replace(env, u"<\\1>MASKED</\\1>"_s);
    static QTemporaryDir dir;
    static int count = 0;
    // The counter gives each call its own file in one folder that lasts until the program ends.
    const QString file = dir.filePath(u"golden%1.xml"_s.arg(++count));
    writeFileBytes(file, masked.toUtf8());
    QProcess lint;
    lint.start(u"xmllint"_s, {u"--noblanks"_s, u"--c14n"_s, file});
    if (!lint.waitForFinished(waitCeilingMs()) || lint.exitCode() != 0)
        return u"xmllint failed: "_s + QString::fromUtf8(lint.readAllStandardError());
    return QString::fromUtf8(lint.readAllStandardOutput());
}

class GoldenDocumentsTest : public ::testing::TestWithParam<DbEngine>
{
};

// The rows of the shared data file give the documents the separate script
// wrote from the same rows.
TEST_P(GoldenDocumentsTest, EachRowGivesItsGoldenDocument)
{
    const QJsonObject data = QJsonDocument::fromJson(readFileBytes(TransferDataPath(u"order-rows.json"_s))).object();
    ASSERT_FALSE(data.isEmpty());
    OrderEntryCatalogue catalogue(GetParam(), OrderEntryCatalogue::Kind::QXD);
    const QJsonObject options = data.value(u"options"_s).toObject();
    for (auto it = options.begin(); it != options.end(); ++it) {
        QList<OrderEntryCatalogue::OrderOption> offered;
        // The options offered keep the order of sevenOrderOptions(), whatever order the JSON array
        // has.
        for (const OrderEntryCatalogue::OrderOption &o : OrderEntryCatalogue::sevenOrderOptions()) {
            if (it.value().toArray().contains(o.feldtyp))
                offered.append(o);
        }
        catalogue.addOrderOptions(it.key(), offered);
    }
    const QJsonObject header = data.value(u"header"_s).toObject();
    const QJsonArray cases = data.value(u"cases"_s).toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        const QString name = c.value(u"name"_s).toString();
        const QVariantMap row = c.value(u"row"_s).toObject().toVariantMap();
        // Orders gather in the one catalogue over the loop, so the row just added is read back by
        // its AUFTNR.
        catalogue.addOrder(row);
        const std::optional<OrderRowTerms> terms
            = OrderRowTerms::Read(*catalogue.orders, row.value(u"AUFTNR"_s).toInt());
        ASSERT_TRUE(terms.has_value()) << name.toStdString();
        OrderItemContext context;
        context.supplier = c.value(u"supplier"_s).toString();
        context.tracerType = header.value(u"tracerType"_s).toString();
        context.hasOption = CatalogueOrderOptions(*catalogue.lens, *catalogue.frame);
        // Hands back the key itself, so the text does not depend on a language.
        context.tr = [](const QString &key) { return key; };
        B2bRezod::Document document;
        // The counter and the sent text start afresh in each row, so neither carries over from one
        // document to the next.
        int counter = 0;
        QString sent;
        WriteOrderItem(*terms, context, document, counter, sent);
        B2bRezod::Header &h = document.header;
        h.customerNumber = header.value(u"customer"_s).toString();
        h.created = QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7));
        h.softwareName = u"ZK4Connect"_s;
        h.softwareVersion = header.value(u"buildDate"_s).toString();
        h.catalogueName = u"sf6"_s;
        h.catalogueRelease = header.value(u"release"_s).toString();
        document.environment = B2bRezod::Environment{u"KASSE1"_s, QString(), u"optik"_s};
        const QByteArray written = WriteB2bRezod(document, SendingRunProfile()).toUtf8();
        // Written ahead of the comparison, so the document is there to look at even when the row
        // fails.
        writeFileBytes(qEnvironmentVariable("ZK_TEST_ARTIFACT_DIR") + u"/transfer-"_s + name + u".xml"_s, written);
        const QByteArray golden = readFileBytes(TransferDataPath(u"golden/"_s + name + u".xml"_s));
        // A missing or empty golden file ends the whole test here, while a difference below lets
        // the next rows run.
        ASSERT_FALSE(golden.isEmpty()) << name.toStdString();
        EXPECT_EQ(Canonical(written).toStdString(), Canonical(golden).toStdString()) << name.toStdString();
        const SchemaVerdict verdict = CheckAgainstSchema(written);
        EXPECT_TRUE(verdict.valid) << name.toStdString() << ": " << verdict.errors.toStdString();
    }
}

ZK_ON_BOTH_ENGINES(GoldenDocumentsTest);

} // namespace
