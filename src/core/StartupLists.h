#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;
struct DbSettings;

// The lists the order entry and its checks consult many times per order,
// kept in memory from start-up to exit: edging locks, favourites, stock
// lenses, the lens codes calculated as elliptical blanks, alternative
// delivery customers and the individual flags. (The decentration table is
// in Decentration.h, the TAN tables in TanTables.h.)
//
// Each list holds its entries from index 0; its size is the count of the
// entries in use. A lens code in these lists has at most 6 characters
// (longer input is cut). The lookups scan the lists in memory and never
// read a file or the database.

// Edging restrictions of one lens code: eight one-character flags,
// normally '0' or '1' (see DFRSPERRE.TXT below).
struct TDFRSperreRecord
{
    QString Glascode;
    QChar Flag1, Flag2, Flag3, Flag4, Flag5, Flag6, Flag7, Flag8;
};

// A favourite lens type and its display name (at most 255 characters).
struct TFavRecord
{
    QString Glascode;
    QString Bezeichnung;
};

// An alternative delivery customer.
struct TLieferKunden
{
    QString KundenNr;
    QString Name;
};

struct TIndividualFlagRecord
{
    QString Glascode;
    int Value = 0;
};

namespace Init {

// DFRSPERRE.TXT gives at most this many entries, FAVLIST.TXT this many
// favourites; the other lists take every row they are given.
constexpr int MaxDfrSperreEntries = 3999;
constexpr int MaxFavourites = 500;

extern QList<TDFRSperreRecord> DfrSperreList;
extern QList<TFavRecord> FavList;
extern QStringList StockLensCodes;
extern QStringList EllipticalCodes;
extern QList<TLieferKunden> DeliveryCustomerList;
// Nothing in the program adds to it, so every lookup answers 0.
extern QList<TIndividualFlagRecord> IndividualFlagList;

// The result of the last FindDataFile.
extern QString DataFilePath;
extern bool DataFileFound;

} // namespace Init

// A per-supplier data file: ProgramDir/ActiveSupplier/fileName when that
// exists, else ProgramDir/fileName. Sets DataFilePath and DataFileFound
// (whether the file chosen exists) and returns DataFileFound.
bool FindDataFile(const QString &fileName);

// Loads, in this order, the edging restrictions (DFRSPERRE.TXT: characters
// 1-6 the code, 7-14 Flag1 to Flag8; a line of at most 9 characters gives
// Flag4-Flag7 '1' and Flag8 '0'; at most 3999 lines), the favourites
// (FAVLIST.TXT: 1-6 the code, 7-261 the name; at most 500, an empty last
// line is not stored), the stock-lens codes (LENSRANGE rows with LAGERGLAS
// 1) and the elliptical-lens codes (INFORMATION type 81 "O" rows of lenses,
// else LENSTYPE EINMEHRSTAERKEN 3 or 4) of the lens catalogue. A missing
// text file leaves its list empty. The two catalogue lists keep their
// entries when the catalogue has no row for them, and are left alone (with
// an always-written log line) when the catalogue cannot be opened or lacks
// one of the tables read; a missing SQLite file is not created. Throws
// IoError for a file that exists but cannot be read and DbError when a
// query of the catalogue fails.
//
// The program's start keeps the catalogue's connection open afterwards
// (KeepCatalogue), so that the main window, which opens the same catalogue
// next, takes it instead of opening and reading the file's schema again.
enum class StartupCatalogue { Close, Keep };
void LoadStartupLists(StartupCatalogue catalogue = StartupCatalogue::Close);

// The catalogue connection the start's lists kept, when it goes where the
// settings go (the same file, which was not replaced since, or the same
// server database and user); the kept connection is given up either way.
// Nothing when none was kept or it no longer fits.
std::unique_ptr<DbConnection> TakeStartupCatalogue(const DbSettings &wanted);
// The kept connection, for a look at it; nullptr when none is kept.
const DbConnection *KeptStartupCatalogue();
void DropStartupCatalogue();

// Whether the last load left the catalogue lists alone because the
// catalogue or one of its tables was not there yet (a first start, before
// the main window's structure check has made them).
bool CatalogueListsPending();
// The stock and elliptical lists from an open lens catalogue, as
// LoadStartupLists loads them; the main window calls it after its structure
// check while the lists are pending.
void LoadCatalogueLists(DbConnection &catalogue);

// DeliveryCustomerList := the keys LieferListe01, LieferListe02, ... of the
// brand section up to the first empty one, each with the name in
// LieferListename and the same digits.
void LoadDeliveryCustomerList();
// The entries as the deviating-delivery list offers them: "KundenNr | Name".
QStringList DeliveryCustomerTexts();

// The lookups; codes are compared exactly, with regard to case.
// The Value of the last entry with the code; 0 for an empty code or none.
int GetIndividualFlag(const QString &Glascode);
bool IsStockLens(const QString &Glascode);
// The code is listed as elliptical and, in plus-cylinder form, the most
// positive principal meridian has no negative power (sphere 90, the order
// entry's plano mark, counts as 0).
bool IsEllipticalLens(const QString &Glascode, double Sphere, double Cylinder);
