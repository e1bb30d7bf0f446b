// The translation merge's SQLite file LANGUAGE.SQB (it comes with a software
// update): its languages and texts merged into a translation database. A
// file the merge cannot read is refused with its reason; nothing already in
// the target changes, whatever the file holds.
#include "DbConnection.h"
#include "DbError.h"
#include "FuzzSupport.h"
#include "TranslationMerge.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<DbConnection> target;
QString folder;

int count(const QString &sql)
{
    QSqlQuery q = target->exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    folder = QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("update"));
    QDir().mkpath(folder);
    DbSettings settings;
    settings.fileName = QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("server-translations.db"));
    target = std::make_unique<DbConnection>(settings);
    target->open();
    target->exec(QStringLiteral("CREATE TABLE languages (languageid VARCHAR(10), languagename VARCHAR(50))"));
    target->exec(QStringLiteral("CREATE TABLE translations (itemid VARCHAR(50), languageid VARCHAR(10), "
                                "translation VARCHAR(255), translationUTF8 VARCHAR(255))"));
    target->exec(QStringLiteral("INSERT INTO languages VALUES ('DE', 'Deutsch')"));
    target->exec(QStringLiteral("INSERT INTO translations VALUES ('KEY', 'DE', 'Text', 'Text')"));
    std::atexit([] { target.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::writeInput(QStringLiteral("update/LANGUAGE.SQB"), data, size);
    QFile::remove(QDir(folder).filePath(QStringLiteral("LANGUAGE.SQBMY")));
    try {
        RunTranslationMerge(folder, *target);
    } catch (const DbError &) {
        // a refused right on a server; not on this target
        std::abort();
    }
    // the row that was there stays as it was
    if (count(QStringLiteral("SELECT count(*) FROM translations WHERE itemid = 'KEY' AND languageid = 'DE' "
                             "AND translation = 'Text'"))
        != 1)
        std::abort();
    target->exec(QStringLiteral("DELETE FROM translations WHERE NOT (itemid = 'KEY' AND languageid = 'DE')"));
    target->exec(QStringLiteral("DELETE FROM languages WHERE languageid <> 'DE'"));
    return 0;
}
