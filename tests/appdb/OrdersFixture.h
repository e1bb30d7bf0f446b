#pragma once

#include "DbConnection.h"
#include "DbTestSupport.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

// The order database of a test on either engine, with its tables made by
// the structure check as at a program start.
class OrdersDatabase
{
public:
    explicit OrdersDatabase(DbEngine engine);

    DbConnection &orders() { return *m_orders; }
    DbEngine engine() const { return m_scratch.engine(); }
    QString folder() const { return m_scratch.folder(); }

    // Stores an order under the next number; returns the number.
    int insert(const QVariantMap &values);
    // One text per row of the statement, the row's columns joined by "|":
    // on SQLite read with the sqlite3 command-line tool from the file, on
    // MySQL through a connection of its own.
    QStringList rows(const QString &sql);

private:
    ScratchDatabases m_scratch;
    std::unique_ptr<DbConnection> m_orders;
    std::unique_ptr<DbConnection> m_lensData;
    std::unique_ptr<DbConnection> m_lensData6;
    std::unique_ptr<DbConnection> m_completeFrame;
};
