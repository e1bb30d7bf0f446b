#pragma once

#include "DbTestSupport.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

#include <memory>

// The catalogue every order-entry test works on: a small lens catalogue of
// either kind ("QXD": order options decide the individual parameters;
// "ZK4": the older kind), the orders database and a complete-frame
// catalogue with two data sets, on either engine.
//
// Lens types (code, name, kind, material):
//   100001 "Einstärken 1.5"          single vision, organic   stock lens
//   100002 "Einstärken 1.6 Mineral"  single vision, mineral
//   100003 "Aktion Einstärken Lager" single vision, mineral   stock lens
//   200001 "Gleitsicht Komfort"      progressive, organic     order options (QXD)
//   300001 "Bifokal 28"              bifocal, organic
//   400001 "Polycarbonat Sport"      single vision, polycarbonate
//   000123 "Kurzcode Einstärken"     single vision, organic   (a code with leading zeros)
//   500001 "Sondermaterial"          single vision, material 7 (no material column)
// Ranges with several step codes (SPH_STUFE 25 for 65 mm, 50 for 70 mm,
// neither a known code); "Kurzcode Einstärken" (000123) also has one
// diameter for each known code (stepCodeDiameters: +8 to +10 dpt);
// options with and without anti-reflection and tint (ET01, FA01, HC01) and
// a thickness optimisation (MDM1: deliverable for 200001, not for 100002),
// colours of the tint, combination rows; order options (QXD) for 200001:
// vertex distance mandatory, PD optional. The complete-frame catalogue
// holds the same lenses in data sets "CF1" (as the lens catalogue) and
// "CF2" (diameters 60 and 75); option and colour names there end with the
// data set's id (" CF1", " CF2").
class OrderEntryCatalogue
{
public:
    enum class Kind { QXD, ZK4 };

    OrderEntryCatalogue(DbEngine engine, Kind kind);

    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> orders; // ZK4CONNECT: AUFTRAEGE and ARCHIV
    std::unique_ptr<DbConnection> lens;   // LENSDATA6
    std::unique_ptr<DbConnection> frame;  // LENSDATAKB6

    // The codes whose ranges are stock lenses (LAGERGLAS 1).
    static QStringList stockCodes();
    // The extra diameters of 000123 and their sphere step codes.
    static QList<std::pair<QString, int>> stepCodeDiameters();
    // Lens names in catalogue, name and code order.
    static QStringList namesInCatalogueOrder();
    static QStringList namesByName();
    static QStringList namesByCode();

    // Adds a row; the values keyed by column name.
    static void insert(DbConnection &db, const QString &table, const QVariantMap &values);
    // Stores an order row in AUFTRAEGE (or ARCHIV) as it is given.
    void addOrder(const QVariantMap &values, const QString &table = QStringLiteral("AUFTRAEGE"));

    // An order option a lens asks for: field type, priority ("5" mandatory,
    // "8" optional), range in hundredths of the unit and step.
    struct OrderOption
    {
        int feldtyp;
        int priority;
        int minimum, maximum;
        int step;
    };
    // One option for each of the seven rows of the free sheet, both
    // priorities and every step:
    //   HSA 10 mandatory 10-20 mm step 10;  PD 22 optional 20-40 mm step 1;
    //   VNW 31 optional 0-15° step 10;      PL 110 mandatory 14-22 mm step 100;
    //   FSW 40 optional 0-28° step 100;     OBJ 212 optional 200-480 mm step 10;
    //   INS 65 optional 0-5 mm step 1.
    static QList<OrderOption> sevenOrderOptions();
    // Adds the options to a lens of the lens catalogue (and its option
    // names where the catalogue has none yet).
    void addOrderOptions(const QString &lensCode, const QList<OrderOption> &options);
};
