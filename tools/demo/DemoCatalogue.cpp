/*
 * Builds a small lens catalogue in memory as fixed-width table files, packs them into a ZIP and
 * imports that through the ordinary catalogue import. The column positions come from the
 * importer's own table layouts, so the files follow them when a layout changes. tableFiles() makes
 * the contents, WriteDemoCatalogueArchive() writes them, and ImportDemoCatalogue() uses the
 * archive as a temporary file.
 */
#include "DemoCatalogue.h"

#include "Cp1252.h"
#include "DbConnection.h"
#include "LensDataImport.h"
#include "LensDataLines.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSqlQuery>

#include <zip.h>

#include <stdexcept>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Fields = QMap<QString, QString>;

// One line of a table file: each field at its positions, blanks between.
QByteArray tableLine(const LensDataTable &table, const Fields &fields)
{
    // The line is as long as the largest end position, so the columns need not be listed in order.
    int width = 0;
    for (const LensDataColumn &column : table.columns)
        width = std::max(width, column.last);
    QString line(width, u' ');
    for (const LensDataColumn &column : table.columns) {
        // Positions count from 1 and include both ends: a column from 3 to 6 holds 6 - 3 + 1 = 4
        // characters and starts at index 2. A longer value is cut, or it would overwrite the next
        // column; a field that is not given stays blank.
        const QString value = fields.value(column.name).left(column.last - column.first + 1);
        line.replace(column.first - 1, value.size(), value);
    }
    // Encoded only after the fields are placed. Windows-1252 uses one byte per character, so an
    // umlaut does not shift the columns behind it as it would in UTF-8.
    return Cp1252::encode(line) + "\r\n";
}

QByteArray headLine(const QString &name, const QString &value)
{
    // The value starts at position 31, behind the name padded to 30.
    QString line = name.leftJustified(30, u' ') + value;
    return Cp1252::encode(line) + "\r\n";
}

struct Lens
{
    // Kept as the text that goes into the files. The index is written in ten-thousandths: 16700 is
    // 1.67. Type 3 marks a progressive lens in tableFiles().
    QString code, name, type, material, index;
};

const QList<Lens> kLenses = {
    {u"GL1600"_s, u"Gleitsicht Komfort 1.6"_s, u"3"_s, u"2"_s, u"16000"_s},
    {u"GL1670"_s, u"Gleitsicht Individ. 1.67"_s, u"3"_s, u"2"_s, u"16700"_s},
    {u"EV1500"_s, u"Einstärken 1.5"_s, u"0"_s, u"2"_s, u"15000"_s},
    {u"EV1600"_s, u"Einstärken 1.6"_s, u"0"_s, u"2"_s, u"16000"_s},
};

QMap<QString, QByteArray> tableFiles()
{
    QMap<QString, QByteArray> files;
    // Every known table gets an entry first, so a table without demo rows is still in the archive
    // as an empty file.
    for (const LensDataTable &table : LensDataTables())
        files.insert(table.fileName, QByteArray());
    files[u"HEAD.DAT"_s] = headLine(u"version"_s, u"1.0"_s) + headLine(u"Valid-from"_s, u"20240101"_s)
        + headLine(u"manufacturer-code"_s, u"VEJK"_s) + headLine(u"manufacturer-name"_s, u"Norva Optik (Demo)"_s)
        + headLine(u"currencydescription"_s, u"EUR"_s) + headLine(u"Software-id"_s, u"ZK4"_s);
    // Appends one row to the file of the named table. The name must be one that
    // FindLensDataTable() knows, since its layout is used at once.
    const auto add = [&files](const QString &table, const Fields &fields) {
        const LensDataTable *layout = FindLensDataTable(table);
        files[layout->fileName] += tableLine(*layout, fields);
    };
    int sort = 1;
    for (const Lens &lens : kLenses) {
        add(u"LENSTYPE"_s, {{u"CODEGRUNDGLAS"_s, lens.code}, {u"BEZEICHNUNG"_s, lens.name},
                            {u"EINMEHRSTAERKEN"_s, lens.type}, {u"MATERIAL"_s, lens.material},
                            {u"BRECHUNGSINDEX"_s, lens.index}, {u"DICHTE"_s, u"130"_s},
                            {u"SORTIERUNG"_s, QString::number(sort++)}});
        const bool progressive = lens.type == u"3"_s;
        // Powers are in hundredths: -800 to 600 is -8.00 to +6.00, which fits the price groups up
        // to 8 and 4 below. Only progressive lenses get an addition, 0.75 to 3.50.
        add(u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, lens.code}, {u"DURCHMESSER"_s, u"65"_s},
                             {u"STHS_VON"_s, u"-800"_s}, {u"STHS_BIS"_s, u"600"_s}, {u"ZYL_VON"_s, u"0"_s},
                             {u"ZYL_BIS"_s, u"400"_s}, {u"ADD_VON"_s, progressive ? u"75"_s : u"0"_s},
                             {u"ADD_BIS"_s, progressive ? u"350"_s : u"0"_s}, {u"PRISMA_BIS"_s, u"500"_s},
                             {u"LAGERGLAS"_s, lens.code == u"EV1500"_s ? u"1"_s : u"0"_s}});
        add(u"LENSGEO"_s, {{u"CODEGRUNDGLAS"_s, lens.code}, {u"DURCHMESSER"_s, u"65"_s},
                           {u"ABST_VERT_FERN"_s, progressive ? u"400"_s : u"0"_s},
                           {u"ABST_HORI_FERN"_s, u"0"_s}, {u"ABST_VERT_Z_FERN"_s, progressive ? u"200"_s : u"0"_s},
                           {u"BREITE_NAH"_s, u"0"_s}});
        // price groups by the highest sphere and cylinder they cover, so
        // that every prescription of the range has its price on both eyes
        for (const auto &[sphereGroup, cylinderGroup, step] :
             {std::tuple{4, 2, 0}, std::tuple{4, 4, 1}, std::tuple{8, 2, 2}, std::tuple{8, 4, 3}}) {
            // Each step adds 1000 to the base. A progressive lens runs from 9900 to 12900 and a
            // single-vision one from 2900 to 5900; PREIS2 is twice that, so 12900 gives 25800.
            const int purchase = (progressive ? 9900 : 2900) + step * 1000;
            add(u"LENSPRICE"_s, {{u"CODEGRUNDGLAS"_s, lens.code}, {u"DURCHMESSER"_s, u"65"_s},
                                 {u"SPH_GRUPPE"_s, QString::number(sphereGroup)},
                                 {u"ZYL_GRUPPE"_s, QString::number(cylinderGroup)},
                                 {u"PREIS1"_s, QString::number(purchase)}, {u"PREIS2"_s, QString::number(purchase * 2)}});
        }
        add(u"COMBINATION"_s, {{u"CODEGRUNDGLAS"_s, lens.code}, {u"LIEFERBARKEIT"_s, u"1"_s},
                               {u"CODESCH1"_s, u"******"_s}, {u"CODESCH2"_s, u"******"_s}});
    }
    // every flag an option list reads is written, 0 where it does not
    // apply: an empty flag reads as no value and matches no rule
    struct Option
    {
        // The kind is the name of the one flag column to be set to 1. It is empty for MDM001,
        // which sets none of them and has a thickness value instead.
        QString code, name, kind, thickness;
    };
    const QList<Option> options = {
        {u"SET001"_s, u"Superentspiegelung"_s, u"ET"_s, u"0"_s},
        {u"HC0001"_s, u"Hartschicht"_s, u"HARTSCHICHT"_s, u"0"_s},
        {u"CL0001"_s, u"Clean-Beschichtung"_s, u"CLEANSCHICHT"_s, u"0"_s},
        {u"PH0001"_s, u"Phototrop grau"_s, u"PHOTOTROP"_s, u"0"_s},
        {u"FA0001"_s, u"Tönung"_s, u"FARBE"_s, u"0"_s},
        {u"MDM001"_s, u"Dickenoptimierung"_s, {}, u"2"_s},
    };
    for (const Option &option : options) {
        Fields fields = {{u"CODESCHICHT"_s, option.code}, {u"BEZEICHNUNG"_s, option.name},
                         {u"DICKENAENDERUNG"_s, option.thickness}};
        // For HC0001 this writes HARTSCHICHT as 1 and the other seven flags as 0.
        for (const QString &flag : {u"SILIKAT"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s, u"ET"_s, u"FARBE"_s,
                                    u"PHOTOTROP"_s, u"HARTSCHICHT"_s, u"CLEANSCHICHT"_s})
            fields.insert(flag, flag == option.kind ? u"1"_s : u"0"_s);
        // Outside the loop because it is 1 for every option, matching the plastic flag in the
        // price row below.
        fields.insert(u"KUNSTSTOFF"_s, u"1"_s);
        add(u"OPTIONS"_s, fields);
        add(u"OPTIONSPRICE"_s, {{u"CODESCHICHT"_s, option.code}, {u"CODEGRUNDGLAS"_s, u"******"_s},
                                {u"SPHAERISCH"_s, u"0"_s}, {u"EINMEHRSTAERKEN"_s, u"0"_s}, {u"SILIKAT"_s, u"0"_s},
                                {u"KUNSTSTOFF"_s, u"1"_s}, {u"POLYCARBONAT"_s, u"0"_s}, {u"TRIVEX"_s, u"0"_s},
                                {u"PREIS1"_s, u"1500"_s}, {u"PREIS2"_s, u"3000"_s}});
    }
    // The colours belong to FA0001, the option of kind FARBE above; a new code there has to be
    // changed here too.
    for (const auto &[code, name] : {std::pair{u"BR"_s, u"Braun 25 %"_s}, std::pair{u"GR"_s, u"Grau 15 %"_s},
                                     std::pair{u"GN"_s, u"Grün 50 %"_s}})
        add(u"OPTIONSCOLOR"_s, {{u"CODEFARBE"_s, code}, {u"CODESCHICHT"_s, u"FA0001"_s}, {u"BEZEICHNUNG"_s, name}});
    return files;
}

} // namespace

QString WriteDemoCatalogueArchive(const QString &folder)
{
    const QString path = QDir(folder).filePath(u"DEMO-CATALOGUE.ZIP"_s);
    int code = 0;
    // ZIP_TRUNCATE drops the contents of an archive left from an earlier run, so no old table file
    // survives in it.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot write " + path.toStdString());
    // the contents live until zip_close has written them
    const QMap<QString, QByteArray> files = tableFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The final 0 leaves the buffer with the map; otherwise libzip would free memory that the
        // QByteArray owns.
        zip_source_t *source = zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        // Once added, the source belongs to the archive. It is freed here only because adding
        // failed, and freeing a null source does nothing.
        if (!source || zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot write " + path.toStdString());
        }
    }
    // libzip writes the file only now. After a failed close the archive is still open and has to
    // be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

bool ImportDemoCatalogue(DbConnection &lensCatalogue, const QString &folder, QString *error)
{
    // Makes repeated calls harmless: a catalogue with lens types is left as it is, and nothing is
    // written to the folder.
    QSqlQuery types = lensCatalogue.exec(u"SELECT COUNT(*) FROM LENSTYPE"_s);
    if (types.next() && types.value(0).toInt() > 0)
        return true;
    // A failure to write the archive leaves as an exception; the return value and the error text
    // cover the import only.
    const QString archive = WriteDemoCatalogueArchive(folder);
    LensDataImportOptions options;
    const bool imported = ImportLensDataZip(archive, lensCatalogue, options, error);
    // Removed after a failed import as well, which is why the result is kept in a variable first.
    QFile::remove(archive);
    return imported;
}
