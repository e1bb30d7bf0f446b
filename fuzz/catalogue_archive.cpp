// A catalogue archive imported into a scratch SQLite lens catalogue.
#include "DbConnection.h"
#include "DbError.h"
#include "FuzzSupport.h"
#include "LensDataImport.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <QDir>


namespace {

// Never deleted: the SQL drivers are gone before static objects are.
DbConnection *catalogue = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    DbSettings settings;
    settings.engine = DbEngine::SQLite;
    // The scratch folder starts empty, so the database is new in each process and the statements
    // below meet no existing table.
    settings.fileName = QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("LENSDATA6.SQB"));
    catalogue = new DbConnection(settings);
    catalogue->open();
    for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
        catalogue->exec(CreateTableStatement(
            DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // writeInput creates no folders: without this one its open would fail and end the process
    // through qFatal.
    QDir(Fuzz::scratchFolder()).mkpath(QStringLiteral("delivery"));
    const QString archive = Fuzz::writeInput(QStringLiteral("delivery/LENSDATA.ZIP"), data, size);
    LensDataImportOptions options;
    options.sf6Id = QString();
    QString error;
    // Neither the result nor the error text is looked at, so a refused archive counts as handled
    // just like an imported one.
    ImportLensDataZip(archive, *catalogue, options, &error);
    QFile::remove(archive);
    return 0;
}
