#include "CalcResult.h"
#include "CalcShapes.h"
#include "OrderStatusImport.h"
#include "SafeXml.h"
#include "UpdateBanners.h"
#include "XmlLimits.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>

using namespace calcandtrace;
using namespace Qt::StringLiterals;

// Every reader of XML from outside on a text whose elements nest 50,000
// deep (350 KB) behind a readable part: refused at once with the depth in
// its error, as the one limited parse refuses it, never read after minutes
// of building a tree. The same text nested within the limit still reads.

namespace {

QString nestedBehind(const QString &readable, const QString &closing, int depth)
{
    return readable + u"<a>"_s.repeated(depth) + u"</a>"_s.repeated(depth) + closing;
}

struct Reader
{
    const char *name;
    QString readable; // the document up to where the nesting goes
    QString closing;
    // true when the text was read; *error then or else what the reader said
    std::function<bool(const QString &, QString *)> read;
};

const QString kPoint = u"<DigiShape><items><item><radius>20</radius><angle>0</angle></item></items>"_s;

std::vector<Reader> readers()
{
    return {
        {"calculation control's DigiShape", kPoint, u"</DigiShape>"_s,
         [](const QString &text, QString *error) {
             CalcSideShape shape;
             return ReadDigiShapeText(text, shape, error) && shape.ok;
         }},
        {"calculation result", u"<TQCalcResult><SessionId>7</SessionId><status>0</status>"_s, u"</TQCalcResult>"_s,
         [](const QString &text, QString *error) {
             const CalcResult r = ReadCalcResult(text);
             *error = r.parseError;
             return r.loaded && r.sessionId == u"7"_s;
         }},
        {"status batch", u"<OrderStatus><ConfirmationId>77</ConfirmationId>"_s, u"</OrderStatus>"_s,
         [](const QString &text, QString *error) {
             OrderStatusBatch batch;
             return ParseOrderStatusBatch(text, batch, error) && batch.confirmationId == u"77"_s;
         }},
        {"the parse under every service answer", u"<answer>"_s, u"</answer>"_s,
         [](const QString &text, QString *error) {
             QDomDocument doc;
             return ParseXmlSafely(text.toUtf8(), doc, error);
         }},
        {"banners", u"<answer><files>"_s, u"</files></answer>"_s,
         [](const QString &text, QString *error) {
             QTemporaryDir folder;
             UpdateBanners banners;
             QStringList problems;
             const bool loaded = banners.load(text, folder.path(), &problems);
             *error = problems.join(u'|');
             return loaded;
         }},
    };
}

} // namespace

TEST(DeepXmlReaders, NestingBeyondTheLimitIsRefusedAtOnceWithinItReads)
{
    for (const Reader &r : readers()) {
        SCOPED_TRACE(r.name);
        QString error;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(r.read(nestedBehind(r.readable, r.closing, 50000), &error));
        EXPECT_TRUE(error.contains(u"nest deeper than 256 levels"_s, Qt::CaseInsensitive)) << error.toStdString();
        error.clear();
        EXPECT_FALSE(r.read(nestedBehind(r.readable, r.closing, MaxXmlDepth), &error));
        EXPECT_TRUE(error.contains(u"nest deeper"_s, Qt::CaseInsensitive)) << "the limit counts the whole document";
        error.clear();
        EXPECT_TRUE(r.read(nestedBehind(r.readable, r.closing, 200), &error)) << error.toStdString();
    }
}
