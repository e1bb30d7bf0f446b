#pragma once

#include "DbTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// A fixed-width line: each text at its position (from 1), blanks between.
QByteArray fixedLine(std::initializer_list<std::pair<int, QByteArray>> fields);

// A ZIP archive written with libzip; entries in the order given, names as
// given (no checks), deflated.
using ZipEntries = QList<QPair<QByteArray, QByteArray>>;
void writeZip(const QString &path, const ZipEntries &entries);

// A small catalogue delivery: the seventeen table files, each a few lines
// with the cases the import must get right, in Windows-1252 with CR LF.
ZipEntries fixtureCatalogue();
// The same with one file replaced (an empty content removes the file).
ZipEntries withFile(ZipEntries entries, const QByteArray &name, const QByteArray &content);

// The lens catalogue ("lens", LENSDATA6) and the complete-frame catalogue
// ("frame", LENSDATAKB6) on one engine, each with the tables named (as the
// schema makes them; on MariaDB every table costs time).
class CatalogueDatabases
{
public:
    CatalogueDatabases(DbEngine engine, const QStringList &lensTables, const QStringList &frameTables);

    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> lens;
    std::unique_ptr<DbConnection> frame;

    // Rows of a statement read back by the engine's own command-line client
    // (sqlite3 or mariadb): one text per row, fields separated by "|", NULL
    // written "NULL".
    QStringList cliRows(const QString &database, const QString &sql) const;
};
