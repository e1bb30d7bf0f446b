/*
 * Writes a table description to disk through shapelib: fields first, then each record padded to
 * its column widths, then the deletion marks. The byte variant takes the same path through a
 * temporary folder and reads the file back.
 */
#include "DbfFixture.h"

#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <shapefil.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

void writeDbfFixture(const QString &path, const DbfFixtureTable &table)
{
    // QFile::rename does not overwrite, so a file left at the path would make the last step fail.
    QFile::remove(path);
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    const QString created = info.dir().filePath(info.completeBaseName() + u".dbf"_s);
    const QByteArray createdName = QFile::encodeName(created);
    DBFHandle dbf = DBFCreate(createdName.constData());
    if (!dbf)
        throw std::runtime_error("cannot create " + created.toStdString());
    for (const DbfFixtureField &field : table.fields) {
        if (DBFAddNativeFieldType(dbf, field.name.toLatin1().constData(), field.type, field.width, field.decimals) < 0)
            throw std::runtime_error("cannot add field " + field.name.toStdString());
    }
    for (int record = 0; record < table.records.size(); ++record) {
        const QStringList &values = table.records.at(record);
        for (int i = 0; i < table.fields.size(); ++i) {
            const DbfFixtureField &field = table.fields.at(i);
            // value() gives an empty string past the end of a short record, which the padding
            // turns into blanks.
            QString value = values.value(i);
            if (field.type == 'N' || field.type == 'F')
                value = value.rightJustified(field.width, u' ');
            // Numbers are already padded on the left, so 12 in width 5 stays "   12"; the true
            // flag cuts longer values to the width.
            QByteArray bytes = Cp1252::encode(value.leftJustified(field.width, u' ', true));
            DBFWriteAttributeDirectly(dbf, record, i, bytes.data());
        }
        if (table.deleted.contains(record))
            DBFMarkRecordDeleted(dbf, record, 1);
    }
    // Closing writes out what shapelib still holds, so it must come before the rename, for
    // instance from TABLE.dbf to TABLE.DBF.
    DBFClose(dbf);
    if (created != path && !QFile::rename(created, path))
        throw std::runtime_error("cannot rename " + created.toStdString());
}

QByteArray dbfFixtureBytes(const DbfFixtureTable &table)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"TABLE.DBF"_s);
    writeDbfFixture(path, table);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}
