#include "StartupLists.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbStructure.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "KeptConnection.h"
#include "MainDatabases.h"
#include "TIniFile.h"
#include "TextLineReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <utility>

using namespace Qt::StringLiterals;

namespace Init {

QList<TDFRSperreRecord> DfrSperreList;
QList<TFavRecord> FavList;
QStringList StockLensCodes;
QStringList EllipticalCodes;
QList<TLieferKunden> DeliveryCustomerList;
QList<TIndividualFlagRecord> IndividualFlagList;
QString DataFilePath;
bool DataFileFound = false;

} // namespace Init

namespace {

QString lensCode(const QString &code)
{
    return code.left(6);
}

// The character at a position from 1, or the fallback where the line ends
// before it.
QChar charAt(const QString &line, int position, QChar fallback)
{
    return position <= line.size() ? line[position - 1] : fallback;
}

void loadEdgingLocks()
{
    Init::DfrSperreList.clear();
    if (!FindDataFile(u"DFRSPERRE.TXT"_s))
        return;
    TextLineReader reader(Init::DataFilePath);
    reader.open();
    QString line;
    while (Init::DfrSperreList.size() < Init::MaxDfrSperreEntries && reader.readLine(&line)) {
        TDFRSperreRecord entry;
        entry.Glascode = lensCode(line);
        // a flag the line is too short to hold is not set: no lock on the
        // material, the choice left free
        entry.Flag1 = charAt(line, 7, u'0');
        entry.Flag2 = charAt(line, 8, u'0');
        entry.Flag3 = charAt(line, 9, u'0');
        if (line.size() <= 9) {
            entry.Flag4 = entry.Flag5 = entry.Flag6 = entry.Flag7 = u'1';
            entry.Flag8 = u'0';
        } else {
            entry.Flag4 = charAt(line, 10, u'1');
            entry.Flag5 = charAt(line, 11, u'1');
            entry.Flag6 = charAt(line, 12, u'1');
            entry.Flag7 = charAt(line, 13, u'1');
            entry.Flag8 = charAt(line, 14, u'0');
        }
        Init::DfrSperreList.append(entry);
    }
}

void addFavourite(const QString &line)
{
    Init::FavList.append({lensCode(line), line.mid(6, 255)});
}

// Lines in the middle of the file are stored even when empty; an empty
// last line is not.
void loadFavourites()
{
    Init::FavList.clear();
    if (!FindDataFile(u"FAVLIST.TXT"_s))
        return;
    TextLineReader reader(Init::DataFilePath);
    reader.open();
    QString last;
    reader.readLine(&last);
    while (!reader.atEnd() && Init::FavList.size() < Init::MaxFavourites - 1) {
        addFavourite(last);
        reader.readLine(&last);
    }
    if (!last.isEmpty())
        addFavourite(last);
}

// The codes of a query's first column; the list is replaced only when the
// query yields a row.
bool refillCodes(DbConnection &catalogue, const QString &sql, const QVariantList &values, QStringList &list)
{
    QSqlQuery query = catalogue.exec(sql, values);
    const int code = FieldIndex(query, u"CODEGRUNDGLAS"_s);
    QStringList codes;
    while (query.next())
        codes.append(lensCode(FieldAsTextAt(query, code)));
    if (codes.isEmpty())
        return false;
    list = codes;
    return true;
}

// Set while the catalogue or one of its tables was not there for the last
// load: the main window's structure check makes them, and the lists are
// then loaded again.
bool catalogueListsPending = false;

const QString kLeftAlone = u": stock and elliptical lens lists left as they are"_s;

// The start's catalogue connection until the main window takes it, and the
// file it was opened on (device and inode), so that a file put in its place
// meanwhile (the data conversion, a copy) is opened anew.
KeptConnection keptCatalogue;

void loadCatalogueLists(StartupCatalogue keep)
{
    DbSettings settings = MainDatabaseSettings(MainDatabase::LensData6);
    // an empty file in its place would hide the missing catalogue from the
    // main window's start-up
    settings.createIfMissing = false;
    auto catalogue = std::make_unique<DbConnection>(settings);
    try {
        catalogue->open();
    } catch (const DbError &error) {
        // the main window's start-up reports a catalogue it cannot open
        WriteLogAlways(u"StartupLists"_s, error.message() + kLeftAlone);
        catalogueListsPending = true;
        return;
    }
    LoadCatalogueLists(*catalogue);
    if (keep == StartupCatalogue::Keep && keptCatalogue.keep(std::move(catalogue))) {
        // a connection not taken ends with the application object, while
        // the database layer still exists
        static const bool dropAtExit = [] {
            qAddPostRoutine(DropStartupCatalogue);
            return true;
        }();
        Q_UNUSED(dropAtExit);
    }
}

bool containsCode(const QStringList &codes, const QString &code)
{
    return codes.contains(code, Qt::CaseSensitive);
}

} // namespace

bool CatalogueListsPending()
{
    return catalogueListsPending;
}

void LoadCatalogueLists(DbConnection &catalogue)
{
    // a new shop's first start: the tables are made by the structure check
    for (const QString &table : {u"LENSRANGE"_s, u"INFORMATION"_s, u"LENSTYPE"_s}) {
        if (!TableExists(catalogue, table)) {
            WriteLogAlways(u"StartupLists"_s,
                           catalogue.description() + u": no table "_s + table + u" yet"_s + kLeftAlone);
            catalogueListsPending = true;
            return;
        }
    }
    catalogueListsPending = false;
    refillCodes(catalogue, u"select distinct codegrundglas from LENSRANGE where lagerglas=1"_s, {},
                Init::StockLensCodes);
    if (!refillCodes(catalogue,
                     u"select CODEGRUNDGLAS,INFORMATION from INFORMATION "
                     u"where produkttyp=0 AND INFOTYP=81 AND INFORMATION=?"_s,
                     {u"O"_s}, Init::EllipticalCodes))
        refillCodes(catalogue, u"select distinct codegrundglas from LENSTYPE where einmehrstaerken=3 or einmehrstaerken=4"_s,
                    {}, Init::EllipticalCodes);
}

bool FindDataFile(const QString &fileName)
{
    Init::DataFilePath = Init::ProgramDir + u'/' + Init::ActiveSupplier + u'/' + fileName;
    Init::DataFileFound = QFileInfo(Init::DataFilePath).isFile();
    if (!Init::DataFileFound) {
        Init::DataFilePath = Init::ProgramDir + u'/' + fileName;
        Init::DataFileFound = QFileInfo(Init::DataFilePath).isFile();
    }
    return Init::DataFileFound;
}

void LoadStartupLists(StartupCatalogue catalogue)
{
    DropStartupCatalogue();
    loadEdgingLocks();
    loadFavourites();
    loadCatalogueLists(catalogue);
}

std::unique_ptr<DbConnection> TakeStartupCatalogue(const DbSettings &wanted)
{
    return keptCatalogue.take(wanted);
}

const DbConnection *KeptStartupCatalogue()
{
    return keptCatalogue.get();
}

void DropStartupCatalogue()
{
    keptCatalogue.drop();
}

void LoadDeliveryCustomerList()
{
    Init::DeliveryCustomerList.clear();
    if (!Init::IniFile)
        return;
    for (int n = 1;; ++n) {
        const QString digits = IntToStrZero(n, 2);
        const QString number = Init::IniFile->ReadString(Init::ConfigName, u"LieferListe"_s + digits, QString());
        if (number.isEmpty())
            break;
        Init::DeliveryCustomerList.append(
            {number, Init::IniFile->ReadString(Init::ConfigName, u"LieferListename"_s + digits, QString())});
    }
}

QStringList DeliveryCustomerTexts()
{
    QStringList texts;
    for (const TLieferKunden &customer : std::as_const(Init::DeliveryCustomerList)) {
        if (!customer.KundenNr.isEmpty())
            texts.append(customer.KundenNr + u" | "_s + customer.Name);
    }
    return texts;
}

int GetIndividualFlag(const QString &Glascode)
{
    if (Glascode.isEmpty())
        return 0;
    for (auto it = Init::IndividualFlagList.crbegin(); it != Init::IndividualFlagList.crend(); ++it) {
        if (it->Glascode == Glascode)
            return it->Value;
    }
    return 0;
}

bool IsStockLens(const QString &Glascode)
{
    return containsCode(Init::StockLensCodes, Glascode);
}

bool IsEllipticalLens(const QString &Glascode, double Sphere, double Cylinder)
{
    if (Cylinder < 0) {
        Sphere = (Sphere == 90.0 ? 0.0 : Sphere) + Cylinder;
        Cylinder = -Cylinder;
    }
    if (Glascode.isEmpty() || Sphere + Cylinder < 0)
        return false;
    return containsCode(Init::EllipticalCodes, Glascode);
}
