#include "EnginesParam.h"
#include "FixedClock.h"
#include "FormSetup.h"
#include "Init.h"
#include "OmaBuilders.h"
#include "OrderEntryHarness.h"
#include "OrderSaving.h"
#include "Schema.h"
#include "ShapeStorage.h"
#include "DigiShape.h"
#include "StartupLists.h"
#include "StoredOrderLoader.h"
#include "StoredOrderRows.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using StoredOrderRows::With;

namespace {

// A stored order row as this save writes it: every column the save writes
// for a lens order of both eyes without a shape, with the values of a
// plain order (individual page 0: the seven parameter columns empty).
QVariantMap SavedPlainOrder(int auftnr = 501)
{
    const QVariant none(QMetaType::fromType<double>());
    QVariantMap row = {
        {u"AUFTNR"_s, auftnr}, {u"STATUS"_s, u"O"_s}, {u"LIEFERANT"_s, u"NORVA"_s},
        {u"KOMMTEXT"_s, u"Müller,Hans"_s}, {u"KOMMNR"_s, u"K-17"_s}, {u"BEMERKUNG"_s, u"Bitte eilig"_s},
        {u"KOMMTEXT2"_s, u"Endkunde Meier"_s}, {u"DATUM"_s, u"18.12.2026"_s}, {u"ISDELETED"_s, 0},
        {u"LIEFERKUNDE"_s, u""_s}, {u"TANCODE"_s, u""_s}, {u"GOODSPARTS"_s, u""_s},
        {u"RGLASCODE"_s, u"100002"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s}, {u"RDURCHM"_s, u"65"_s},
        {u"RDURCHM2"_s, u""_s}, {u"RSPHAERE"_s, -1.25}, {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90},
        {u"RADDITION"_s, 0.0}, {u"RP1_CODE"_s, u"P"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 270},
        {u"RP2_CODE"_s, u"P"_s}, {u"RP2_WERT"_s, 0.0}, {u"RP2_ACHSE"_s, 0}, {u"RRANDDICKE"_s, 0.0},
        {u"RMITTENDIC"_s, 2.2}, {u"RKURVE"_s, 0.0}, {u"RFARBCODE"_s, u""_s}, {u"RFARBZUSAT"_s, u"70%"_s},
        {u"LGLASCODE"_s, u"100002"_s}, {u"LGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s}, {u"LDURCHM"_s, u"70"_s},
        {u"LDURCHM2"_s, u""_s}, {u"LSPHAERE"_s, 2.5}, {u"LZYLINDER"_s, -0.75}, {u"LACHSE"_s, 95},
        {u"LADDITION"_s, 0.0}, {u"LP1_CODE"_s, u"D"_s}, {u"LP1_WERT"_s, 2.0}, {u"LP1_ACHSE"_s, 12},
        {u"LP2_CODE"_s, u"D"_s}, {u"LP2_WERT"_s, 0.0}, {u"LP2_ACHSE"_s, 0}, {u"LRANDDICKE"_s, 3.5},
        {u"LMITTENDIC"_s, 0.0}, {u"LKURVE"_s, 0.0}, {u"LFARBCODE"_s, u""_s}, {u"LFARBZUSAT"_s, u""_s},
        {u"PD_R"_s, 32.5}, {u"PD_L"_s, 31.5}, {u"H_R"_s, 20.0}, {u"H_L"_s, 21.0},
        {u"BOX_A"_s, 52.0}, {u"BOX_B"_s, 38.4}, {u"BOX_STEG"_s, 18.0},
        {u"RIFERNE"_s, 0.0}, {u"LIFERNE"_s, 0.0}, {u"RGRAVANG"_s, 0.0}, {u"LGRAVANG"_s, 0.0},
        {u"FRAMEMATERIAL"_s, u""_s}, {u"EDGINGTYPE"_s, u""_s}, {u"BEVELTYPE"_s, u""_s},
        {u"EDGINGPOSTYPE"_s, u""_s}, {u"EDGINGPOSTYPEVALUE"_s, u""_s}, {u"EDGINGCHAMFER"_s, u""_s},
        {u"FASSUNGSNAME"_s, u""_s}, {u"EDGINGPOLISH"_s, 0}, {u"GROOVEWIDTH"_s, 0.0}, {u"GROOVEDEPTH"_s, 0.0},
        {u"SIZECORR"_s, 0.0}, {u"TRACERBIN"_s, u""_s}, {u"TRACER128"_s, u""_s},
        {u"DIGISHAPEXML_R"_s, u""_s}, {u"DIGISHAPEXML_L"_s, u""_s},
        {u"CALCRESULTXML0"_s, u""_s}, {u"CALCRESULTXML1"_s, u""_s},
    };
    for (const QChar side : {u'R', u'L'}) {
        for (int slot = 1; slot <= 6; ++slot) {
            row.insert(side + u"ZU%1BEZ"_s.arg(slot), u""_s);
            if (slot < 6)
                row.insert(side + u"ZU%1"_s.arg(slot), u""_s);
        }
        for (const QString &stem : {u"HSA"_s, u"INKLINATION"_s, u"WRAP"_s, u"INDPD"_s, u"INAEHE"_s, u"PROGLEN"_s,
                                    u"IMITTE"_s})
            row.insert(side + stem, none);
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &part : {u"X"_s, u"Y"_s, u"X1"_s, u"Y1"_s, u"DM"_s})
                row.insert(u"DP%1_%2_%3"_s.arg(hole).arg(side).arg(part), 0.0);
        }
    }
    return row;
}

// Every column of a stored row as text, NULL as "NULL".
QMap<QString, QString> storedRow(DbConnection &orders, int auftnr, const QString &table = u"AUFTRAEGE"_s)
{
    QSqlQuery query = orders.exec(u"SELECT * FROM "_s + table + u" WHERE AUFTNR = ?"_s, {auftnr});
    QMap<QString, QString> row;
    if (!query.next())
        return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QVariant v = query.value(i);
        QString text = v.isNull() ? u"NULL"_s
                       : v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                              : v.toString();
        row.insert(record.fieldName(i).toUpper(), text);
    }
    return row;
}

std::string differences(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList lines;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            lines << it.key() + u": "_s + it.value().left(60) + u" -> "_s + after.value(it.key()).left(60);
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            lines << it.key() + u": (none) -> "_s + it.value();
    }
    return lines.join(u'\n').toStdString();
}

[[maybe_unused]] int rowCount(DbConnection &orders)
{
    QSqlQuery query = orders.exec(u"SELECT COUNT(*) FROM AUFTRAEGE"_s);
    return query.next() ? query.value(0).toInt() : -1;
}

class SavingOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h{GetParam()};
    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 30))};
    QString programDir = Init::ProgramDir;

    void SetUp() override
    {
        Init::NewThickness = 1;
        Init::ProgramDir = h.dir.path();
    }
    void TearDown() override
    {
        Init::ProgramDir = programDir;
        Init::IndividualFlagList.clear();
        Init::DeliveryCustomerList.clear();
    }
    ControlStore &c() { return h.c(); }
    OrderSaving &saving() { return h.entry->saving(); }
    DbConnection &orders() { return *h.catalogue.orders; }
    QString log() const
    {
        QFile file(h.dir.filePath(u"ZK4.LOG"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString iniNumber() const { return h.ini->ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, u"none"_s); }

    // Stores the row, opens it as the list's edit action does and shows the form.
    void loadStored(const QVariantMap &row)
    {
        h.catalogue.addOrder(row);
        h.state().QAuftrag.table = u"AUFTRAEGE"_s;
        h.state().QAuftrag.auftnr = row.value(u"AUFTNR"_s).toInt();
        h.state().QAuftrag.open(orders());
        StoredOrderLoader(*h.entry).load();
        h.entry->setup().FormShow();
    }
    // A new order typed on the form: both lenses, prescription, frame data.
    void typeNewOrder()
    {
        h.openNew();
        for (const auto &[name, text] :
             {std::pair{u"kommtext"_s, u"Huber"_s}, {u"EndKundenName"_s, u"Anna"_s},
              {u"RGlascode"_s, u"Einstärken 1.6 Mineral"_s}, {u"LGlascode"_s, u"Einstärken 1.6 Mineral"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Exit, name);
        }
        for (const auto &[name, text] :
             {std::pair{u"RDurchm"_s, u"65"_s}, {u"LDurchm"_s, u"70"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Change, name);
        }
        for (const auto &[name, text] :
             {std::pair{u"RSphaere"_s, u"-0.25"_s}, {u"RZylinder"_s, u"-0.50"_s}, {u"RAchse"_s, u"90"_s},
              {u"LSphaere"_s, u"1.00"_s}, {u"LZylinder"_s, u"0"_s}, {u"LAchse"_s, u"0"_s},
              {u"FRPD_R"_s, u"32.5"_s}, {u"FRPD_L"_s, u"31"_s}, {u"FRH_R"_s, u"20"_s}, {u"FRH_L"_s, u"21"_s}})
            c().setText(name, text);
    }
};

// A stored row of each kind, loaded, shown and saved without an edit,
// keeps every column.
TEST_P(SavingOnEngines, LoadAndSaveWithoutAnEditChangesNoColumn)
{
    ShapeTable right = MakeShapeTable(1000), left = MakeShapeTable(1000);
    for (int i = 0; i < 1000; ++i) {
        right[i] = {25.0, i * 0.36};
        left[i] = {24.0, i * 0.36};
    }
    const QString record = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
    const QString digi = u"<DigiShape><items><item><radius>21.5</radius><angle>0</angle></item></items>"
                         u"</DigiShape>"_s;
    // the calculation page gives the first control the record's sides as DigiShapes
    const QVariantMap shapeColumns = {
        {u"TRACERBIN"_s, record},
        {u"DIGISHAPEXML_R"_s, TracerSideToDigiShape(record.toLatin1(), 'R', 360, false)},
        {u"DIGISHAPEXML_L"_s, TracerSideToDigiShape(record.toLatin1(), 'L', 360, false)}, {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0101"_s)},
        {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0202"_s)}, {u"BEVELTYPE"_s, h.tr(u"INPUT_CB0401"_s)},
        {u"EDGINGPOSTYPE"_s, h.tr(u"INPUT_CB0501"_s)}, {u"EDGINGPOSTYPEVALUE"_s, u""_s},
        {u"EDGINGCHAMFER"_s, h.tr(u"INPUT_CB0301"_s)}, {u"EDGINGPOLISH"_s, 0},
        {u"DP1_R_X"_s, -12.5}, {u"DP1_R_Y"_s, 3.0}, {u"DP1_R_DM"_s, 2.2},
        {u"DP2_L_X"_s, 11.0}, {u"DP2_L_Y"_s, -2.5}, {u"DP2_L_X1"_s, 13.0}, {u"DP2_L_Y1"_s, -2.5},
        {u"DP2_L_DM"_s, 1.4}, {u"SIZECORR"_s, 0.5}};
    struct Case
    {
        const char *name;
        QVariantMap changes;
        std::function<void()> setUp;
        bool draft = false;
    };
    const QList<Case> cases = {
        {"a plain order", {}, {}},
        {"a piece-count line",
{{u"RGLASCODE"_s, u"100001"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.5"_s}, {u"RRANDDICKE"_s, 99.99},
          {u"RMITTENDIC"_s, 4.0}, {u"RP1_ACHSE"_s, QVariant(QMetaType::fromType<int>())}, {u"RP1_WERT"_s, 0.0},
          {u"RP2_ACHSE"_s, QVariant(QMetaType::fromType<int>())}},
         {}},
        // a stock lens has no prisms and no thickness request
        {"a stock lens",
         {{u"RGLASCODE"_s, u"100001"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.5"_s}, {u"RMITTENDIC"_s, 0.0},
          {u"RP1_ACHSE"_s, QVariant(QMetaType::fromType<int>())}, {u"RP1_WERT"_s, 0.0},
          {u"RP2_ACHSE"_s, QVariant(QMetaType::fromType<int>())}},
         {}},
        {"status P", {{u"STATUS"_s, u"P"_s}}, {}},
        {"status D, saved as a draft", {{u"STATUS"_s, u"D"_s}}, {}, true},
        {"a complaint's reference order", {{u"GOODSPARTS"_s, u"4711"_s}}, {}},
        {"an imported order", {{u"SENDEDATEI"_s, u"IMPORTED"_s}, {u"IMPORTEDFROM"_s, u"auftrag.xml"_s}}, {}},
        {"a deviating delivery", {{u"LIEFERKUNDE"_s, u"4711"_s}},
         [] { Init::DeliveryCustomerList = {{u"4711"_s, u"Optik Nord"_s}}; }},
        {"a shape with edging and a drilled frame's holes", shapeColumns, {}},
        {"a DigiShape only",
         {{u"DIGISHAPEXML_R"_s, digi}, {u"DIGISHAPEXML_L"_s, digi}, {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0201"_s)},
          {u"EDGINGCHAMFER"_s, h.tr(u"INPUT_CB0301"_s)}, {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0101"_s)},
          {u"DP1_R_X"_s, -12.5}, {u"DP1_R_DM"_s, 2.0},
          {u"FASSUNGSNAME"_s, u"Rahmen 7"_s}},
         {}},
        {"a frame name from the frame database",
         With(shapeColumns, {{u"FASSUNGSNAME"_s, u"Titan Flex 52"_s}}), {}},
        {"individual page 1",
         {{u"RHSA"_s, 13.5}, {u"RINKLINATION"_s, 8.0}, {u"RPROGLEN"_s, 0.0}, {u"RINAEHE"_s, 40.0},
          {u"RIMITTE"_s, 80.0}, {u"RIFERNE"_s, 500.0}, {u"LHSA"_s, 14.0}, {u"LINKLINATION"_s, 7.0},
          {u"LPROGLEN"_s, 0.0}, {u"LINAEHE"_s, 38.0}, {u"LIMITTE"_s, 75.0}, {u"LIFERNE"_s, 450.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 1}}; }},
        {"individual page 11, the sides' boxes differing",
         {{u"RHSA"_s, 13.5}, {u"RINKLINATION"_s, 8.0}, {u"RWRAP"_s, 5.0}, {u"RINDPD"_s, 32.0},
          {u"RPROGLEN"_s, 18.0}, {u"RINAEHE"_s, 40.0}, {u"RIMITTE"_s, -1.0}, {u"LHSA"_s, 14.0},
          {u"LINKLINATION"_s, 7.0}, {u"LWRAP"_s, 4.0}, {u"LINDPD"_s, 31.0}, {u"LPROGLEN"_s, 16.0},
          {u"LINAEHE"_s, -1.0}, {u"LIMITTE"_s, 2.5}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 11}}; }},
        {"individual page 21",
         {{u"RHSA"_s, 14.0}, {u"RINKLINATION"_s, 8.0}, {u"RWRAP"_s, 5.0}, {u"RINDPD"_s, 32.0},
          {u"RPROGLEN"_s, 16.0}, {u"RINAEHE"_s, 40.0}, {u"RIMITTE"_s, 0.0}, {u"LHSA"_s, 14.0},
          {u"LINKLINATION"_s, 8.0}, {u"LWRAP"_s, 5.0}, {u"LINDPD"_s, 31.0}, {u"LPROGLEN"_s, 16.0},
          {u"LINAEHE"_s, 35.0}, {u"LIMITTE"_s, 0.0}, {u"PD_R"_s, 32.0}, {u"PD_L"_s, 31.0}},
         [] { Init::IndividualFlagList = {{u"100002"_s, 21}}; }},
    };
    int number = 600;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        Init::IndividualFlagList.clear();
        Init::DeliveryCustomerList.clear();
        if (tc.setUp)
            tc.setUp();
        QVariantMap row = With(SavedPlainOrder(++number), tc.changes);
        loadStored(row);
        const QMap<QString, QString> before = storedRow(orders(), number);
        h.box.clear();
        ASSERT_EQ(saving().SaveOrder(tc.draft), OrderSaving::Result::Saved)
            << (h.box.shown().isEmpty() ? std::string() : h.box.shown().last().text.toStdString());
        EXPECT_EQ(differences(before, storedRow(orders(), number)), std::string());
    }
    // an edit writes no INI key and no new order's line
    EXPECT_EQ(iniNumber(), u"none"_s);
    EXPECT_FALSE(log().contains(u"New Order"_s)) << log().toStdString();
}

ZK_ON_BOTH_ENGINES(SavingOnEngines);

} // namespace
