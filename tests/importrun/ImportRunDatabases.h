#pragma once

#include "DbTestSupport.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// The databases of an import test on either engine: an empty orders
// database and a small lens catalogue.
//   LENSTYPE  123456 "Einstärken Test" material 2, 654321 "Gleitsicht Mineral"
//             material 1
//   LENSRANGE 123456: "650", "65/7", "70"; 654321: "65"
//   OPTIONS   "2ET001" "Super-ET", "1ET001" "Super-ET mineral"
class ImportRunDatabases
{
public:
    explicit ImportRunDatabases(DbEngine engine);

    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> orders;
    std::unique_ptr<DbConnection> lens;

    static void insert(DbConnection &db, const QString &table, const QVariantMap &values);
    // Every order row of AUFTRAEGE in number order, keyed by column name.
    QList<QVariantMap> orderRows();
    int orderCount();
};
