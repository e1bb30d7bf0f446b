#pragma once

#include "DbConnection.h"
#include "DbfFixture.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// A program folder of an older installation for one test: the settings
// globals point at it (brand configuration NORVA), the translations come
// from the LANGUAGE.SQB the build made, in German.
class ConversionTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    void SetUp() override;
    void TearDown() override;

    QString programFile(const QString &name) const { return dir.filePath(name); }
    QString brandFile(const QString &name) const { return dir.filePath(QStringLiteral("NORVA/") + name); }
    QString databaseFile(const QString &name) const;

    struct Run
    {
        bool complete = false;
        QStringList lines; // memo lines
        QList<int> overall; // every overall step shown
        QList<int> rowCounts; // record count of each dBASE file copied
        int rowsDone = 0;
    };
    // One conversion run of the program folder.
    Run runConversion();

    // The German text of a translation key.
    static QString text(const QString &key);

    // Rows of a table read back from one of the four files.
    QList<QVariantMap> rows(const QString &database, const QString &table, const QString &orderBy = {});
    QList<qint64> orderNumbers(const QString &table);
    // The output of the sqlite3 command-line tool for the file.
    static QString sqliteOutput(const QString &file, const QString &command);
};

// A text file of lines ending in CR LF, Windows-1252.
void writeTextFile(const QString &path, const QStringList &lines);

// Fixed-column text: each value left-aligned in its width, cut when longer.
QString columns(const QList<std::pair<QString, int>> &values);

// An order file of the older generation with the fields it had, and one
// record per order (field name -> value, the rest blank).
DbfFixtureTable orderTable(const QList<QVariantMap> &orders, char datumType = 'C');
