#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The settings that the configuration dialog edits: the program-wide ones
// of section MAIN and those of the brand section (Init::ConfigName). Each
// control of the dialog stands for one key of ZK4.INI; this module knows,
// per control, the key, the default shown when the key is missing, how the
// value is shown and what OK writes back. The dialog only moves these
// values into its widgets and out again.

// The state of the dialog's controls, by control name.
struct KonfigurationValues
{
    QMap<QString, QString> texts; // edits and combo boxes: the text shown
    QMap<QString, bool> checked; // check boxes and radio buttons
    int autoStatusIndex = 0; // CBAutoStatus: the item chosen, -1 for none
    QStringList deliveryCustomers; // LieferListe: "number | name" per entry
};

// The items of the dialog's combo boxes in the current language.
struct KonfigurationItems
{
    QStringList connectionVia; // CB_ConnectionVia: direct, with dial-up
    QStringList sort; // OSort: none, by product name, by product code
    QStringList grossKlein; // OGrossK: as in the catalogue, lower case, upper case
    QStringList autoStatus; // CBAutoStatus: none, once at program start, every hour
    QStringList transferModes; // CBTransfermode
};

// The control names whose text, and whose checked state, the values carry.
const QStringList &KonfigurationTextControls();
const QStringList &KonfigurationCheckControls();
// The text controls that must hold a whole number (days, seconds, screen
// sizes).
const QStringList &KonfigurationNumberControls();

// The item lists of the combo boxes.
KonfigurationItems LoadKonfigurationItems();
// The items of CBLanguage: the language names of the program's translation
// connection (at most 201). Throws DbError when they cannot be read.
QStringList KonfigurationLanguages();

// The stored values, each key's default where it is missing. Throws
// DbError when the language name cannot be looked up.
KonfigurationValues LoadKonfiguration();

// A count as the operator types it: up to nine digits, blanks around them
// allowed.
bool IsCountText(const QString &text);

// The first control of KonfigurationNumberControls whose text is not a
// whole number, or the empty text.
QString InvalidKonfigurationInput(const KonfigurationValues &values);

// What OK stores: every key of the dialog and the delivery-customer pairs,
// all in one replacement of ZK4.INI, so that a refused write leaves the
// file as it was (IoError naming the file). Input that
// InvalidKonfigurationInput refuses is not written (std::invalid_argument).
// Afterwards Init::LanguageId follows MAIN/Language and the delivery
// customers are loaded again. Throws DbError when the language id cannot be
// looked up; nothing is written then.
void SaveKonfiguration(const KonfigurationValues &values);

// "number | name", as the list box shows a delivery customer.
QString DeliveryCustomerEntry(const QString &number, const QString &name);

// The digest of the price-view password (MAIN/Password), empty for none.
QString StoredPriceViewDigest();
// Stores it at once; IoError when the file refuses the write.
void StorePriceViewDigest(const QString &digest);
