/*
 * Empties the complete-frame cache in up to three independent steps: the structure file, the
 * cached XML and PNG files, and the catalogue tables. The files go first and are outside the
 * transaction, so a database error does not bring them back.
 */
#include "CFCacheClearing.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "Schema.h"

using namespace Qt::StringLiterals;

QString CFCacheFolder()
{
    return Init::ProgramDir + u"/CFCache"_s;
}

const QStringList &ClearedCompleteFrameTables()
{
    // Built once, on the first call. Each name is resolved through the schema, and the assertion
    // catches one that the schema does not know in debug builds.
    static const QStringList tables = [] {
        QStringList names;
        for (const QString &name : { u"BASECURVE"_s, u"CODESUBSTITUTION"_s, u"COMBINATION"_s, u"HEAD"_s,
                 u"INFORMATION"_s, u"LENSGEO"_s, u"LENSPRICE"_s, u"LENSRANGE"_s, u"LENSTYPE"_s, u"OECODES"_s,
                 u"OPTIONS"_s, u"OPTIONSCOLOR"_s, u"OPTIONSPRICE"_s, u"ORDEROPTIONS"_s, u"PRODUCTGROUP"_s }) {
            const QString table = Schema::TableName(SchemaDatabase::CompleteFrame, name);
            Q_ASSERT(!table.isEmpty());
            names.append(table);
        }
        return names;
    }();
    return tables;
}

void ClearCFCache(const CFCacheClearOptions &options, DbConnection &completeFrame)
{
    const QString folder = CFCacheFolder();
    if (options.frameList)
        DeleteFilesByMask(folder + u"/CFStructure.XML"_s);
    if (options.glazing) {
        DeleteFilesByMask(folder + u"/*.XML"_s);
        DeleteFilesByMask(folder + u"/*.PNG"_s);
    }
    if (options.lensData) {
        // If a DELETE throws, commit() is not reached and the log line is not written either.
        DbTransaction transaction(completeFrame);
        const QStringList &tables = options.allLensDataTables ? Schema::Tables(SchemaDatabase::CompleteFrame)
                                                              : ClearedCompleteFrameTables();
        for (const QString &table : tables)
            completeFrame.exec(u"DELETE FROM "_s + completeFrame.sqlName(u'[' + table + u']'));
        transaction.commit();
        WriteLog(u"ClearCFCache"_s, u"Complete-frame catalogue emptied"_s);
    }
}
