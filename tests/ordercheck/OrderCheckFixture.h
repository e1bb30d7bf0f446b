#pragma once

#include "BuiltTranslations.h"
#include "CatalogueFixtures.h"
#include "CheckOrder.h"

#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <ostream>

// Texts in failure messages, line ends shown.
inline void PrintTo(const QString &text, std::ostream *out)
{
    QString shown = text;
    *out << '"'
         << shown.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"))
                .replace(u'\r', QStringLiteral("<CR>"))
                .toStdString()
         << '"';
}

// A shop's catalogues as the catalogue import leaves them: the lens
// catalogue and two data sets ("CF1", "CF2") of the complete-frame
// catalogue, the tables made by the program's structure check (on MySQL
// the lens catalogue's tables get their id column there). The rows are in
// OrderCheckFixture.cpp; tests only read them.
class OrderCheckCatalogue
{
public:
    explicit OrderCheckCatalogue(DbEngine engine);

    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> orders;
    std::unique_ptr<DbConnection> lens;
    std::unique_ptr<DbConnection> frame;

    OrderCheckCatalogues catalogues() { return { *lens, *frame }; }
};

// One catalogue per engine for the whole test program, made on first use.
OrderCheckCatalogue &sharedCatalogue(DbEngine engine);
void releaseSharedCatalogues();

// The archive files of the lens catalogue and of the two data sets.
ZipEntries lensCatalogueFiles();
ZipEntries completeFrameFiles(const QByteArray &set);

// The program's settings around a check: a program folder with ZK4.INI
// whose supplier section "LIEFERANT" has the given Validierung (none: the
// key is missing), the log ZK4.LOG there, debug logging on, the order
// options switch on, German texts and empty TAN tables. Put back
// afterwards.
class CheckSettings
{
public:
    explicit CheckSettings(const QString &validation = QString());
    ~CheckSettings();

    // The messages of the lines written since the last call, the time and
    // the computer name cut off: "[CheckOrder] Step 1 : ...".
    QStringList takeLog();

private:
    QTemporaryDir m_program;
    BuiltTranslations m_translations;
    qint64 m_logRead = 0;
};
