/*
 * Checks how a stored order row becomes the text lines of the order's details and the calls that
 * draw its lens shape. The text tests build a row with the schema's columns, wrap it in
 * StoredOrderRow and compare what AppendLines adds to a list. The shape test gives such a row to
 * DrawShape with a display that only records, so the order of the calls is compared as well as
 * their values. Number texts depend on Qt's process-wide default locale, which has to be set
 * before the text is built.
 */
#include "OrderInfoView.h"
#include "OrderRowColumns.h"
#include "Schema.h"
#include "TraceDisplay.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Every column of the order table, NULL unless given.
QVariantMap orderRow(const QVariantMap &values)
{
    QVariantMap row;
    for (const auto &column : Schema::OrderColumns()) {
        // The schema's names can carry square brackets but the row is keyed by the bare name, so
        // they are stripped before the insert.
        QString name = column.Feldname;
        name.remove(u'[').remove(u']');
        // An invalid QVariant stands for NULL. The key must still exist, because a column that is
        // absent makes AppendLines throw.
        row.insert(name, QVariant());
    }
    // Given values replace the NULLs under the same key. A misspelt key is added as an extra entry
    // instead of failing, and the real column stays NULL.
    row.insert(values);
    return row;
}

QStringList lines(const QVariantMap &values, DbEngine engine = DbEngine::SQLite)
{
    OrderInfoView::Lookups lookups;
    // Returning the key itself keeps the expected lines independent of any language file.
    lookups.translate = [](const QString &key) { return key; };
    // One known code and an empty result for the rest let the tests cover both a hit and a miss,
    // here and for the frame name.
    lookups.colourName = [](const QString &code) { return code == u"BR"_s ? u"Braun"_s : QString(); };
    lookups.frameName = [](const QString &id) { return id == u"KB7"_s ? u"Aurora"_s : QString(); };
    QStringList out;
    OrderInfoView::AppendLines(StoredOrderRow(orderRow(values), engine, 0), lookups, out);
    return out;
}

// The default locale belongs to the whole process, so it is set to German for the decimal comma
// and put to the C locale after each test.
class OrderInfoText : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Runs one well-filled row through both lens sides. The right side shows the normal output, the
// left side mostly what happens to NULL, zero and unknown values.
TEST_F(OrderInfoText, BothSidesWithOptionsColourPrismsAndFittingValues)
{
    // Text is cleaned on the way: a semicolon becomes a comma, CR and LF become one space each,
    // question marks vanish from the lens name and outer spaces are trimmed. So "Gleit?sicht 1.6
    // ?" is expected as "Gleitsicht 1.6".
    const QStringList text = lines({
        {u"AUFTNR"_s, 12}, {u"KOMMNR"_s, u"K-1;7"_s}, {u"KOMMTEXT"_s, u" Anna\r\nMüller "_s},
        {u"BEMERKUNG"_s, u"eilig"_s},
        {u"RGLASCODE"_s, u"GL16"_s}, {u"RGLASBEZ"_s, u"Gleit?sicht 1.6 ?"_s}, {u"RDURCHM"_s, 65.0},
        {u"RSPHAERE"_s, 1.25}, {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90.0}, {u"RADDITION"_s, 2.0},
        {u"RZU1BEZ"_s, u"Entspiegelung"_s}, {u"RZU1"_s, u"SE"_s}, {u"RZU3BEZ"_s, u"Hartschicht"_s},
        {u"RZU3"_s, u"HC"_s}, {u"RFARBCODE"_s, u"BR"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 270.0},
        {u"RP2_WERT"_s, 0.0}, {u"RRANDDICKE"_s, 1.8}, {u"RMITTENDIC"_s, 2.4}, {u"PD_R"_s, 32.5},
        {u"H_R"_s, 22.0}, {u"RHSA"_s, 13.9}, {u"RINKLINATION"_s, -2.0}, {u"RGRAVANG"_s, -3.0},
        {u"LGLASCODE"_s, u"GL16"_s}, {u"LGLASBEZ"_s, u"Gleitsicht 1.6"_s}, {u"LDURCHM"_s, 70.0},
        {u"LSPHAERE"_s, 0.0}, {u"LFARBCODE"_s, u"XX"_s}, {u"LKURVE"_s, 4.0}, {u"PD_L"_s, -1.0},
        {u"BOX_A"_s, 50.5}, {u"BOX_B"_s, 0.0}, {u"BOX_STEG"_s, 18.0}, {u"FRAMEMATERIAL"_s, u"Metall"_s},
        {u"SENDEDATUM"_s, u"04.03.2024"_s}, {u"SENDEDATEI"_s, u"A0012.XML"_s},
    });
    // The list is compared whole, so a value that must give no line is tested by its absence:
    // RP2_WERT 0, RINKLINATION -2, PD_L -1, BOX_B 0 and the unknown colour XX. The NULL left
    // cylinder still prints as +0,00, while the NULL left axis leaves a gap before the degree
    // sign.
    const QStringList expected{
        u"INPUT_LBL121 : 12 K-1,7 Anna  Müller / eilig"_s,
        QString(),
        u"INPUT_LBL063"_s,
        u"  Gleitsicht 1.6 (GL16)   INPUT_LBL051 : 65    INPUT_LBL025 : +1,25 dpt   INPUT_LBL026 : -0,50 dpt   "
        "INPUT_LBL027 : 90 °  INPUT_LBL028 : +2,00 dpt  "_s,
        u"  Entspiegelung (SE)"_s,
        u"  Hartschicht (HC)"_s,
        u"  Braun (BR)"_s,
        u"  INPUT_RB_01 1: 1,5 dpt / 270 °"_s,
        u"  INPUT_LBL009: 1,8 mm"_s,
        u"  INPUT_LBL010: 2,4 mm"_s,
        u"  INPUT_LBL049: 32,5 mm"_s,
        u"  INPUT_LBL050: 22 mm"_s,
        u"  INPUT_LBL020 13,9 mm"_s,
        u"  INPUT_LBL109 -3 °"_s,
        u"INPUT_LBL064"_s,
        u"  Gleitsicht 1.6 (GL16)   INPUT_LBL051 : 70    INPUT_LBL025 : +0,00 dpt   INPUT_LBL026 : +0,00 dpt   "
        "INPUT_LBL027 :  °  INPUT_LBL028 : +0,00 dpt  "_s,
        u"  INPUT_LBL106 4 dpt"_s,
        QString(),
        u"INPUT_LBL122 : 50,5 mm"_s,
        u"INPUT_LBL124 : 18 mm"_s,
        u"INPUT_LBL125 : Metall"_s,
        QString(),
        u"INPUT_LBL126 : 04.03.2024 INPUT_LBL127 A0012.XML"_s,
    };
    EXPECT_EQ(text, expected) << text.join(u'\n').toStdString();
}

TEST_F(OrderInfoText, MySqlSinglePrecisionNumbersShowAsStored)
{
    // A float widened to double is no longer the short decimal: 13.9f becomes about 13.8999996.
    // With the MySQL engine the text must still read 13,9.
    const QStringList text = lines({{u"AUFTNR"_s, 3}, {u"LGLASCODE"_s, u"E1"_s}, {u"LHSA"_s, double(13.9f)},
                                    {u"LRANDDICKE"_s, double(1.1f)}},
                                   DbEngine::MySQL);
    EXPECT_TRUE(text.contains(u"  INPUT_LBL020 13,9 mm"_s)) << text.join(u'\n').toStdString();
    EXPECT_TRUE(text.contains(u"  INPUT_LBL009: 1,1 mm"_s));
}

TEST_F(OrderInfoText, OnlyALeftLensAndAPieceCountLine)
{
    const QStringList left = lines({{u"AUFTNR"_s, 4}, {u"LGLASCODE"_s, u"E1"_s}, {u"LGLASBEZ"_s, u"Einstärke"_s}});
    // Stops the test here if the list is too short, since the next checks index into it.
    ASSERT_GE(left.size(), 4);
    // Index 0 is the order line and 1 the blank line, so the left heading follows directly when
    // there is no right lens.
    EXPECT_EQ(left[2], u"INPUT_LBL064"_s);
    EXPECT_TRUE(left[3].startsWith(u"  Einstärke (E1)"_s));
    EXPECT_FALSE(left.contains(u"INPUT_LBL063"_s));

    // An edge thickness of 99.99 marks a piece count, as a number or as text with a decimal comma.
    // The centre thickness then holds the number of pieces, so 6.0 prints as "MAIN_PIECES : 6".
    for (const QVariant &marker : {QVariant(99.99), QVariant(u"99,99"_s)}) {
        const QStringList stock = lines({{u"AUFTNR"_s, 5}, {u"RGLASCODE"_s, u"E1"_s}, {u"RRANDDICKE"_s, marker},
                                         {u"RMITTENDIC"_s, 6.0}});
        EXPECT_FALSE(stock.contains(u"INPUT_LBL063"_s)) << "no right heading for a piece count";
        EXPECT_TRUE(stock.contains(u"  MAIN_PIECES : 6"_s)) << stock.join(u'\n').toStdString();
        EXPECT_FALSE(stock.join(u'\n').contains(u"INPUT_LBL010"_s)) << "no centre thickness";
    }
}

TEST_F(OrderInfoText, CompleteSpectaclesFrameAndGoodsOrders)
{
    const QStringList frame = lines({{u"AUFTNR"_s, 6}, {u"FRAMEMATERIAL"_s, u"Kunststoff"_s}, {u"KBFASSUNG"_s, u"KB7"_s}});
    EXPECT_TRUE(frame.contains(u"INPUT_LBL125 : Aurora / Kunststoff"_s));
    // An unknown frame id gives an empty name but keeps the slash, hence the two spaces after the
    // colon.
    const QStringList unknown = lines({{u"AUFTNR"_s, 6}, {u"FRAMEMATERIAL"_s, u"Metall"_s}, {u"KBFASSUNG"_s, u"KB9"_s}});
    EXPECT_TRUE(unknown.contains(u"INPUT_LBL125 :  / Metall"_s));

    const QString parts = u"<GoodsList><item><commercialcode>RT-100</commercialcode><description>Tücher</description>"
                          "<pieces>2</pieces></item><item><description>Etui</description><pieces>1</pieces></item>"
                          "<item><commercialcode>SP-1</commercialcode><pieces>5</pieces></item></GoodsList>"_s;
    // The lens code and sending date are filled in on purpose: a goods order must ignore them and
    // list only its parts.
    const QVariantMap goods{{u"AUFTNR"_s, 7}, {u"KOMMNR"_s, u"K-1007"_s}, {u"ORDERTYP"_s, u"GOODS"_s},
                            {u"GOODSPARTS"_s, parts}, {u"RGLASCODE"_s, u"GL16"_s}, {u"SENDEDATUM"_s, u"x"_s}};
    // A missing code leaves empty brackets and a missing description leaves two spaces; neither
    // drops the item.
    EXPECT_EQ(lines(goods), QStringList({u"INPUT_LBL121 : 7 K-1007  / "_s, QString(), u"2 x Tücher (RT-100)"_s,
                                         u"1 x Etui ()"_s, u"5 x  (SP-1)"_s}));
    QVariantMap empty = goods;
    empty.insert(u"GOODSPARTS"_s, u"<GoodsList/>"_s);
    // The order line and the blank line remain.
    EXPECT_EQ(lines(empty).size(), 2);
}

TEST_F(OrderInfoText, AColumnTheRowLacksEndsTheTextWithTheLinesSoFar)
{
    QVariantMap row = orderRow({{u"AUFTNR"_s, 8}, {u"RGLASCODE"_s, u"E1"_s}});
    // Removing the key differs from a NULL value: the column is now unknown to the row. The colour
    // is read after the lens line, so heading and lens line are already in the list when the error
    // is thrown.
    row.remove(u"RFARBCODE"_s);
    QStringList out;
    EXPECT_THROW(OrderInfoView::AppendLines(StoredOrderRow(row, DbEngine::SQLite, 0), {}, out), OrderRowError);
    ASSERT_GE(out.size(), 4);
    EXPECT_EQ(out[2], u"INPUT_LBL063"_s);
}

TEST(OrderInfoFrameName, TheStructureFileMissingOrBrokenGivesAnEmptyName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"CFStructure.XML"_s);
    // The file has not been created yet, so this is the missing-file case.
    EXPECT_EQ(OrderInfoView::CompleteFrameName(path, u"KB7"_s), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The wanted frame is the second item, so returning the first name found would fail.
    file.write("<root><brand><item frameid=\"KB6\"><framename>Nova</framename></item>"
               "<item frameid=\"KB7\"><framename>Aurora</framename></item></brand></root>");
    // Closing flushes the data, which is needed because the function opens the file again by its
    // path.
    file.close();
    EXPECT_EQ(OrderInfoView::CompleteFrameName(path, u"KB7"_s), u"Aurora"_s);
    EXPECT_EQ(OrderInfoView::CompleteFrameName(path, u"KB8"_s), QString());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The XML breaks off inside a tag, so parsing fails before an item is complete.
    file.write("<root><item frameid=");
    file.close();
    EXPECT_EQ(OrderInfoView::CompleteFrameName(path, u"KB7"_s), QString());
}

namespace {

// Writes each property change and drawing call as text into one list, which keeps their relative
// order. Reading a property is not recorded and returns an invalid value.
class RecordingDisplay final : public TraceDisplay
{
public:
    QStringList calls;
    void setProperty(const QString &name, const QVariant &value) override
    {
        calls.append(name + u'=' + value.toString());
    }
    QVariant property(const QString &) const override { return {}; }
    void DrawShape() override { calls.append(u"DrawShape"_s); }
    void SetDrillhole(const QString &side, int hole, double x, double y, double dia, double x1, double y1) override
    {
        calls.append(u"SetDrillhole %1 %2 %3 %4 %5 %6 %7"_s.arg(side).arg(hole).arg(x).arg(y).arg(dia).arg(x1).arg(y1));
    }
};

} // namespace

TEST(OrderInfoShape, TheControlIsToldInItsOrderAndEmptyForGoodsOrNoShape)
{
    QLocale::setDefault(QLocale::c());
    // The odd values test number reading: "1,5" must count as 1.5 even under the C locale, and
    // "abc" as 0.
    const QVariantMap row = orderRow({{u"TRACERBIN"_s, u"4142"_s}, {u"BOX_STEG"_s, 18.5}, {u"DP1_R_X"_s, 12.5},
                                      {u"DP6_L_DM"_s, u"1,5"_s}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.5},
                                      {u"H_R"_s, 20.0}, {u"H_L"_s, u"abc"_s}, {u"RDURCHM"_s, 65.0},
                                      {u"LDURCHM"_s, 70.0}, {u"RGLASCODE"_s, u"E1"_s}});
    RecordingDisplay display;
    OrderInfoView::DrawShape(StoredOrderRow(row, DbEngine::SQLite, 0), display, OrderInfoView::ZoomOfSlider(46), 1);
    // The shape is cleared before the new one is set, and the bridge width is sent both before the
    // shape and again after the drill holes.
    QStringList expected{u"GeoDec_X=0"_s, u"GeoDec_Y=0"_s, u"TracerBinary="_s, u"BoxingDBL=18.5"_s,
                         u"TracerBinary=4142"_s};
    // Six holes are sent, right before left for each number. Only DP1_R_X and DP6_L_DM are filled,
    // so the other coordinates and diameters arrive as 0.
    for (int n = 1; n <= 6; ++n) {
        expected.append(u"SetDrillhole R %1 %2 0 0 0 0"_s.arg(n).arg(n == 1 ? 12.5 : 0.0));
        expected.append(u"SetDrillhole L %1 0 0 %2 0 0"_s.arg(n).arg(n == 6 ? 1.5 : 0.0));
    }
    // Only the right lens has a code, so L_Show is 0, yet the left measurements are still sent.
    // The zoom is the slider value divided by 12, here 46 / 12.
    expected << u"BoxingDBL=18.5"_s << u"R_PD=32"_s << u"L_PD=31.5"_s << u"R_H=20"_s << u"L_H=0"_s
             << u"R_orderdia=65"_s << u"L_orderdia=70"_s
             << u"Zoom="_s + QVariant(46 / 12.0).toString() << u"R_Show=1"_s << u"L_Show=0"_s << u"FlipSides=1"_s << u"DrawShape"_s;
    EXPECT_EQ(display.calls, expected) << display.calls.join(u'\n').toStdString();
    EXPECT_EQ(OrderInfoView::ZoomOfSlider(12), 1.0);
    EXPECT_EQ(OrderInfoView::ZoomOfSlider(108), 9.0);

    // A goods order counts as having no shape even with TRACERBIN filled. The display is still
    // cleared and redrawn, so no earlier shape stays visible.
    for (const QVariantMap &empty : {orderRow({{u"ORDERTYP"_s, u"GOODS"_s}, {u"TRACERBIN"_s, u"4142"_s}}),
                                     orderRow({})}) {
        RecordingDisplay none;
        OrderInfoView::DrawShape(StoredOrderRow(empty, DbEngine::SQLite, 0), none, 1.0, 0);
        EXPECT_EQ(none.calls, QStringList({u"TracerBinary="_s, u"DrawShape"_s}));
    }
}
