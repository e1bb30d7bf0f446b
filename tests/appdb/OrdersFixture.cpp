/*
 * Sets up the order databases for a test and reads them back by a way that does not use the
 * connection under test. All four databases must be open before CheckDBStruct gets them. rows()
 * gives the same text on either engine, so one expected list serves both.
 */
#include "OrdersFixture.h"

#include "DbStructure.h"
#include "OrderNumbers.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace Qt::StringLiterals;

OrdersDatabase::OrdersDatabase(DbEngine engine)
    : m_scratch(engine)
{
    m_orders = m_scratch.open(u"ZK4CONNECT"_s);
    m_lensData = m_scratch.open(u"LENSDATA"_s);
    m_lensData6 = m_scratch.open(u"LENSDATA6"_s);
    m_completeFrame = m_scratch.open(u"LENSDATAKB6"_s);
    CheckDBStruct(*m_orders, *m_lensData, *m_lensData6, *m_completeFrame);
}

int OrdersDatabase::insert(const QVariantMap &values)
{
    return InsertOrderWithNextNumber(*m_orders, values);
}

QStringList OrdersDatabase::rows(const QString &sql)
{
    QStringList result;
    if (engine() == DbEngine::SQLite) {
        QProcess tool;
        tool.start(u"sqlite3"_s, {u"-batch"_s, m_orders->settings().fileName, sql});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            throw std::runtime_error("sqlite3 failed: " + tool.readAllStandardError().toStdString());
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        // Skipping empty parts drops the piece after the last newline, and also a row that prints
        // as an empty line.
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
            result.append(line);
        return result;
    }
    // A second connection, closed again with this call; "|" matches the separator that sqlite3
    // prints by default.
    DbConnection reader(m_orders->settings());
    reader.open();
    QSqlQuery query = reader.exec(sql);
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i).toString());
        result.append(values.join(u'|'));
    }
    return result;
}
