/*
 * Moves the configuration dialog's values between the INI file and the controls, driven by one
 * table of fields. Loading and saving both walk that table and switch on each field's kind, so a
 * setting of a known kind needs little more than a table row. Saving first checks the number
 * controls, then collects the changes in a list, and only then applies them to a working copy that
 * replaces the file. The delivery customers are numbered key pairs outside the table and have
 * their own loops. Init::IniFile has to be set before values are loaded or saved.
 */
#include "KonfigurationSettings.h"

#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString Main = u"MAIN"_s;

// Decides how LoadKonfiguration reads a field and how SaveKonfiguration writes it; both switches,
// and the lists of control names, have to know a new kind.
enum class Kind {
    Text, // the text as stored, written back as typed
    IntegerText, // read as an integer, written as the integer of the text
    Flag, // checked exactly when the value is `on`; written `on` / `off`
    IntegerFlag, // the same with the integers 1 and 0
    Radio, // two buttons: `control` stands for `on`, `second` for `off`
    Mapped, // a combo box showing the translated text of a stored code
    AutoStatus, // CBAutoStatus by item
    Language, // CBLanguage: language name shown, id stored
};

enum class WriteAs { Text, Integer, CommaToPoint };

struct Field
{
    Kind kind {};
    QString control {};
    bool brand {}; // the brand section, else MAIN
    QString key {};
    QString defaultText {};
    int defaultInteger = 0;
    QString on {}; // Flag, Radio: the value of the checked state / of `control`
    QString off {}; // Flag, Radio: the value of the unchecked state / of `second`
    QString second {};
    bool secondOnMatch = false; // Radio: `on` checks `second` (else `control`)
    QStringList codes {}; // Mapped: stored codes
    QStringList itemKeys {}; // Mapped: translation keys of their texts
    QString writeKey {}; // when OK writes another key than it reads
    WriteAs writeAs = WriteAs::Text;
};

Field text(const QString &control, bool brand, const QString &key, const QString &defaultText)
{
    return { .kind = Kind::Text, .control = control, .brand = brand, .key = key, .defaultText = defaultText };
}

// The box is checked only on an exact match with `on`. Any other stored text shows it unchecked
// and, if it is left so, becomes `off` on the next save.
Field flag(const QString &control, bool brand, const QString &key, const QString &defaultText, const QString &on,
    const QString &off)
{
    return { .kind = Kind::Flag,
        .control = control,
        .brand = brand,
        .key = key,
        .defaultText = defaultText,
        .on = on,
        .off = off };
}

Field jaNein(const QString &control, bool brand, const QString &key, const QString &defaultText)
{
    return flag(control, brand, key, defaultText, u"JA"_s, u"NEIN"_s);
}

// `defaultInteger` stays 0, so a missing key shows an unchecked box. A stored 2 also reads as
// unchecked, and saving it so writes 0.
Field integerFlag(const QString &control, const QString &key)
{
    return { .kind = Kind::IntegerFlag, .control = control, .brand = false, .key = key, .on = u"1"_s, .off = u"0"_s };
}

Field integerText(const QString &control, const QString &key, int defaultValue)
{
    return { .kind = Kind::IntegerText,
        .control = control,
        .brand = false,
        .key = key,
        .defaultInteger = defaultValue,
        .writeAs = WriteAs::Integer };
}

// `match` checks `second` when secondOnMatch is set, else `first`; the other
// values check the other button.
Field radio(const QString &first, const QString &second, bool brand, const QString &key, const QString &defaultText,
    const QString &firstValue, const QString &secondValue, bool secondOnMatch, const QString &match)
{
    return { .kind = Kind::Radio,
        .control = first,
        .brand = brand,
        .key = key,
        .defaultText = defaultText,
        .on = firstValue,
        .off = secondValue,
        .second = second,
        .secondOnMatch = secondOnMatch,
        .codes = { match } };
}

// `codes` and `itemKeys` run in parallel: the text of codes[i] is the translation of itemKeys[i],
// so both lists need the same length and order.
Field mapped(const QString &control, const QString &key, const QString &defaultText, const QStringList &codes,
    const QStringList &itemKeys)
{
    return { .kind = Kind::Mapped,
        .control = control,
        .brand = true,
        .key = key,
        .defaultText = defaultText,
        .codes = codes,
        .itemKeys = itemKeys };
}

Field special(Kind kind, const QString &control, const QString &key, const QString &defaultText)
{
    return { .kind = kind, .control = control, .brand = false, .key = key, .defaultText = defaultText };
}

// In the order of the dialog's table, which is also the order of the writes.
const QList<Field> &fields()
{
    // Built once on the first call and shared from then on. Nothing that depends on the current
    // language or brand may be stored here, which is why the rows hold translation keys and a
    // brand flag instead.
    static const QList<Field> table = [] {
        QList<Field> f;
        Field mainDir = text(u"Hauptverzeichnis"_s, false, u"MainDir"_s, u"<unknown>"_s);
        mainDir.writeKey = u"Hauptverzeichnis"_s;
        f << mainDir;
        f << text(u"Auftragsnummer"_s, false, u"Auftragsnr"_s, u"1"_s);
        f << text(u"Alter"_s, false, u"Alter"_s, u"14"_s);
        // X is the match and checks the second button: a stored X, or a missing key, checks
        // DELSTATUSX, and any other text checks DELSTATUSS.
        f << radio(u"DELSTATUSS"_s, u"DELSTATUSX"_s, false, u"AlterStatus"_s, u"X"_s, u"S"_s, u"X"_s, true, u"X"_s);
        f << text(u"AlterArchiv"_s, false, u"Archiv"_s, u"45"_s);
        f << radio(u"ARCHIVS"_s, u"ARCHIVX"_s, false, u"ArchivStatus"_s, u"S"_s, u"S"_s, u"X"_s, true, u"X"_s);
        f << integerText(u"Diagonale"_s, u"SCREEN"_s, 19);
        f << integerText(u"PixelX"_s, u"PIXELX"_s, 1280);
        f << integerText(u"PixelY"_s, u"PIXELY"_s, 1024);
        f << jaNein(u"DebugMode"_s, false, u"Debug"_s, u"NEIN"_s);
        f << text(u"OKundennummer"_s, true, u"Kundennr"_s, {});
        f << text(u"OPasswort"_s, true, u"KundenID"_s, {});
        f << text(u"OModem"_s, true, u"Modem"_s, {});
        f << text(u"OSort"_s, true, u"Sortierung"_s, {}); // default: the text of CONFIG_CB0202
        f << text(u"OKgrCode"_s, true, u"Kundengruppencode"_s, u"00000000"_s);
        f << jaNein(u"OLoescheWerte"_s, true, u"LoescheWerte"_s, u"JA"_s);
        f << jaNein(u"OCheck"_s, true, u"Validierung"_s, u"JA"_s);
        f << mapped(u"OGrossK"_s, u"GrossKlein"_s, u"ORI"_s, { u"ORI"_s, u"GTK"_s, u"KTG"_s },
            { u"CONFIG_CB0301"_s, u"CONFIG_CB0302"_s, u"CONFIG_CB0303"_s });
        // Here the match checks the first button: EKPREIS checks OEK, while VKPREIS or an unknown
        // text checks OVK.
        f << radio(u"OEK"_s, u"OVK"_s, true, u"Preis"_s, u"EKPREIS"_s, u"EKPREIS"_s, u"VKPREIS"_s, false, u"EKPREIS"_s);
        // The codes run against the item numbers: CONFIG_CB0101 stands for 2 and CONFIG_CB0102 for
        // 1.
        f << mapped(
            u"CB_ConnectionVia"_s, u"Modus"_s, u"2"_s, { u"2"_s, u"1"_s }, { u"CONFIG_CB0101"_s, u"CONFIG_CB0102"_s });
        f << flag(u"OFTPMode"_s, true, u"FTPMode"_s, u"Active"_s, u"Passive"_s, u"Active"_s);
        Field dpt = text(u"OPDptWarnung"_s, true, u"dptWarnung"_s, u"99"_s);
        dpt.writeAs = WriteAs::CommaToPoint;
        f << dpt;
        f << flag(u"OFRVoreinstellung"_s, true, u"FRVoreinstellung"_s, u"1"_s, u"1"_s, u"0"_s);
        f << flag(u"ODickenWarnung"_s, true, u"Dickenwarnung"_s, u"1"_s, u"1"_s, u"0"_s);
        f << flag(u"ONoDMCopy"_s, true, u"OhneDurchmesserKopieren"_s, u"0"_s, u"1"_s, u"0"_s);
        f << flag(u"OCurrusage"_s, true, u"CurrUsage"_s, u"SF6"_s, u"SF6"_s, u"SYS"_s);
        f << special(Kind::Language, u"CBLanguage"_s, u"Language"_s, u"AT"_s);
        f << text(u"CBTransfermode"_s, true, u"Transfermode"_s, u"SOAP"_s);
        f << integerFlag(u"ONoUpdateCheck"_s, u"NOUPDATECHECK"_s);
        f << integerFlag(u"ONoStatusImport"_s, u"NOSTATIMP"_s);
        f << integerFlag(u"ONoWarningMinShapeDM"_s, u"NOWARNSHAPE"_s);
        f << integerFlag(u"ONoWarningEDI"_s, u"NOWARNEDI"_s);
        Field timeout = text(u"OSOAPTimeout"_s, false, u"SOAPTimeout"_s, u"50"_s);
        timeout.writeKey = u"SOAPTimeOut"_s;
        timeout.writeAs = WriteAs::Integer;
        f << timeout;
        f << jaNein(u"OUseInline"_s, false, u"USEINLINEUPDATE"_s, u"NEIN"_s);
        f << jaNein(u"ONoPDAuto"_s, false, u"NOPDAUTO"_s, u"NEIN"_s);
        f << jaNein(u"OAutoMDR"_s, false, u"AUTOMDR"_s, u"NEIN"_s);
        f << flag(u"ONoWarningPlan"_s, false, u"NOPLANMSG"_s, u"0"_s, u"1"_s, u"0"_s);
        f << jaNein(u"OAutoMDRShape"_s, false, u"AUTOMDRSHAPE"_s, u"NEIN"_s);
        f << text(u"OAutoXMLSec"_s, false, u"AUTOXMLSEC"_s, u"0"_s);
        f << text(u"OXMLImportDir"_s, false, u"AUTOXMLDIR"_s, {});
        f << integerFlag(u"OFlipSides"_s, u"FLIPSIDES"_s);
        f << jaNein(u"OShowBoxing"_s, false, u"SHOWBOXING"_s, u"NEIN"_s);
        f << jaNein(u"OShowCenterLines"_s, false, u"SHOWCENTERLINES"_s, u"JA"_s);
        f << jaNein(u"OShowGeoCenter"_s, false, u"SHOWGEOCENTER"_s, u"NEIN"_s);
        f << jaNein(u"OSHowMarks"_s, false, u"SHOWMARKS"_s, u"NEIN"_s);
        f << jaNein(u"OShowShapeCenter"_s, false, u"SHOWBOXING_CENTERLINES"_s, u"NEIN"_s);
        f << special(Kind::AutoStatus, u"CBAutoStatus"_s, u"STATUSUPDATE"_s, {});
        f << jaNein(u"CBAllowDirtySending"_s, false, u"ALLOWDIRTYSENDING"_s, u"NEIN"_s);
        return f;
    }();
    return table;
}

// The position is the combo box's item index, so HOUR is item 2. LoadKonfiguration repeats this
// order in its comparisons; both have to change together.
const QStringList AutoStatusCodes = { u"NONE"_s, u"APPSTART"_s, u"HOUR"_s };
const QString DeliveryNumberKey = u"Lieferliste"_s;
const QString DeliveryNameKey = u"Lieferlistename"_s;
constexpr int MaxLanguages = 201;
constexpr int MaxDeliveryNameLength = 255;

// Looked up at each call, so that the static table follows a change of the brand.
QString sectionOf(const Field &field)
{
    return field.brand ? Init::ConfigName : Main;
}

QStringList translated(const QStringList &keys)
{
    QStringList texts;
    for (const QString &key : keys)
        texts.append(GetTranslation(key));
    return texts;
}

QString deliveryKey(const QString &key, int number)
{
    return key + IntToStrZero(number, 2);
}

// One write or removal of a key.
struct IniChange
{
    QString section;
    QString key;
    QString value;
    bool remove = false;
};

// Applies the changes to a copy of the file and puts the result in place
// with one write, so that the file holds either all of them or none.
void applyAtOnce(const TIniFile &ini, const QList<IniChange> &changes)
{
    const QString target = ini.fileName();
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw IoError(u"Cannot write %1: no folder for the working copy"_s.arg(target));
    const QString workName = scratch.filePath(u"ZK4.INI"_s);
    // A missing file is no error: the changes then build a new one from nothing.
    if (QFile::exists(target)) {
        QFile original(target);
        QFile copy(workName);
        if (!original.open(QIODevice::ReadOnly))
            throw IoError(u"Cannot read %1: %2"_s.arg(target, original.errorString()));
        // flush() brings a failed write to light here, before the changes go into an incomplete
        // copy. Both files close at the end of the block, before TIniFile works on the copy.
        if (!copy.open(QIODevice::WriteOnly) || copy.write(original.readAll()) < 0 || !copy.flush())
            throw IoError(u"Cannot write %1: %2"_s.arg(workName, copy.errorString()));
    }
    TIniFile work(workName);
    // Order counts: a key that is first deleted and later written ends up with the written value,
    // which SaveKonfiguration relies on for the delivery customers.
    for (const IniChange &change : changes) {
        if (change.remove)
            work.DeleteKey(change.section, change.key);
        else
            work.WriteString(change.section, change.key, change.value);
    }
    QFile result(workName);
    if (!result.open(QIODevice::ReadOnly))
        return; // nothing was written
    QSaveFile file(target);
    // QSaveFile normally writes a temporary file beside the target. Where the folder allows no new
    // file, this setting lets it write into the target itself instead of failing in open().
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.readAll()) < 0 || !file.commit())
        throw IoError(u"Cannot write %1: %2"_s.arg(target, file.errorString()));
}

} // namespace

// Collects the controls whose state travels in KonfigurationValues::texts. AutoStatus is left out
// because its choice travels as an index.
const QStringList &KonfigurationTextControls()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Field &field : fields()) {
            if (field.kind == Kind::Text || field.kind == Kind::IntegerText || field.kind == Kind::Mapped
                || field.kind == Kind::Language)
                n.append(field.control);
        }
        return n;
    }();
    return names;
}

// A radio field gives two names, since each of its buttons has its own entry in
// KonfigurationValues::checked.
const QStringList &KonfigurationCheckControls()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Field &field : fields()) {
            if (field.kind == Kind::Flag || field.kind == Kind::IntegerFlag)
                n.append(field.control);
            else if (field.kind == Kind::Radio)
                n << field.control << field.second;
        }
        return n;
    }();
    return names;
}

// Kept apart from the table because the kind does not tell: Alter and OAutoXMLSec are plain text
// fields there and still have to hold a number. Each name has to be a text control, or
// InvalidKonfigurationInput finds no text for it and refuses the input.
const QStringList &KonfigurationNumberControls()
{
    static const QStringList names = { u"Alter"_s, u"AlterArchiv"_s, u"Diagonale"_s, u"PixelX"_s, u"PixelY"_s,
        u"OSOAPTimeout"_s, u"OAutoXMLSec"_s };
    return names;
}

KonfigurationItems LoadKonfigurationItems()
{
    KonfigurationItems items;
    // The items have to come from the same translation keys as the table's `itemKeys`, because
    // saving finds the code of a Mapped field by the text shown.
    items.connectionVia = translated({ u"CONFIG_CB0101"_s, u"CONFIG_CB0102"_s });
    items.sort = translated({ u"CONFIG_CB0201"_s, u"CONFIG_CB0202"_s, u"CONFIG_CB0203"_s });
    items.grossKlein = translated({ u"CONFIG_CB0301"_s, u"CONFIG_CB0302"_s, u"CONFIG_CB0303"_s });
    items.autoStatus = translated({ u"CONFIG_CB0401"_s, u"CONFIG_CB0402"_s, u"CONFIG_CB0403"_s });
    items.transferModes = { u"SOAP"_s, u"FTP"_s };
    return items;
}

QStringList KonfigurationLanguages()
{
    // Without a translation connection there is nothing to choose from; LoadKonfiguration then
    // shows the stored id itself.
    if (!Init::LanguageConnection)
        return {};
    return SplitWide(GetLanguageList(*Init::LanguageConnection), u";"_s).mid(0, MaxLanguages);
}

KonfigurationValues LoadKonfiguration()
{
    const TIniFile &ini = *Init::IniFile;
    KonfigurationValues values;
    for (const Field &field : fields()) {
        const QString section = sectionOf(field);
        switch (field.kind) {
        case Kind::Text: {
            // OSort's default is a translated text, so it is looked up at each load and not kept
            // in the static table.
            const QString fallback
                = field.control == u"OSort"_s ? GetTranslation(u"CONFIG_CB0202"_s) : field.defaultText;
            values.texts[field.control] = ini.ReadString(section, field.key, fallback);
            break;
        }
        case Kind::IntegerText:
            values.texts[field.control] = QString::number(ini.ReadInteger(section, field.key, field.defaultInteger));
            break;
        case Kind::Flag:
            values.checked[field.control] = ini.ReadString(section, field.key, field.defaultText) == field.on;
            break;
        case Kind::IntegerFlag:
            values.checked[field.control] = ini.ReadInteger(section, field.key, field.defaultInteger) == 1;
            break;
        case Kind::Radio: {
            // With secondOnMatch set, the second button is checked on a match; without it, on a
            // mismatch. A stored S for AlterStatus gives match = false against secondOnMatch =
            // true, so secondChecked is false and DELSTATUSS is checked. Exactly one button is
            // checked in each case.
            const bool match = ini.ReadString(section, field.key, field.defaultText) == field.codes.first();
            const bool secondChecked = match == field.secondOnMatch;
            values.checked[field.control] = !secondChecked;
            values.checked[field.second] = secondChecked;
            break;
        }
        case Kind::Mapped: {
            // An unknown code gives index -1 and an empty text. As long as no item has that text,
            // saving writes nothing and the stored code stays.
            const qsizetype index = field.codes.indexOf(ini.ReadString(section, field.key, field.defaultText));
            values.texts[field.control] = index < 0 ? QString() : GetTranslation(field.itemKeys[index]);
            break;
        }
        case Kind::AutoStatus: {
            const QString stored = ini.ReadString(section, field.key, field.defaultText);
            // NONE, an unknown text and a missing key all select item 0.
            values.autoStatusIndex = stored == u"APPSTART"_s ? 1 : stored == u"HOUR"_s ? 2 : 0;
            break;
        }
        case Kind::Language: {
            const QString id = ini.ReadString(section, field.key, field.defaultText);
            values.texts[field.control]
                = Init::LanguageConnection ? LanguageIdToName(*Init::LanguageConnection, id) : id;
            break;
        }
        }
    }
    // The pairs are numbered without gaps, so the first empty number ends the list and a pair
    // behind a gap is not seen. A missing name is accepted and leaves the part after the bar
    // empty.
    for (int n = 1;; ++n) {
        const QString number = ini.ReadString(Init::ConfigName, deliveryKey(DeliveryNumberKey, n), {});
        if (number.isEmpty())
            break;
        const QString name = ini.ReadString(Init::ConfigName, deliveryKey(DeliveryNameKey, n), {});
        values.deliveryCustomers.append(DeliveryCustomerEntry(number, name));
    }
    return values;
}

bool IsCountText(const QString &text)
{
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647. A sign, a
    // decimal point or an empty text does not match.
    static const QRegularExpression count(u"^\\s*\\d{1,9}\\s*$"_s);
    return count.match(text).hasMatch();
}

QString InvalidKonfigurationInput(const KonfigurationValues &values)
{
    for (const QString &control : KonfigurationNumberControls()) {
        if (!IsCountText(values.texts.value(control)))
            return control;
    }
    return {};
}

// Works in three steps: check, collect, apply. An exception from the first two leaves the file
// untouched, and Init::LanguageId and the delivery customers are refreshed only after the file was
// replaced.
void SaveKonfiguration(const KonfigurationValues &values)
{
    if (!InvalidKonfigurationInput(values).isEmpty())
        throw std::invalid_argument("configuration input is not valid");
    TIniFile &ini = *Init::IniFile;

    // Every value is worked out first, in the language the dialog showed.
    QList<IniChange> changes;
    for (const Field &field : fields()) {
        const QString section = sectionOf(field);
        const QString key = field.writeKey.isEmpty() ? field.key : field.writeKey;
        const QString shown = values.texts.value(field.control);
        auto write = [&](const QString &value) { changes.append({ section, key, value }); };
        switch (field.kind) {
        case Kind::Text:
        case Kind::IntegerText:
            switch (field.writeAs) {
            case WriteAs::Text:
                write(shown);
                break;
            case WriteAs::Integer:
                write(QString::number(StrToIntSafe(TrimControl(shown))));
                break;
            case WriteAs::CommaToPoint:
                write(CommaToPoint(shown));
                break;
            }
            break;
        case Kind::Flag:
        case Kind::IntegerFlag:
            write(values.checked.value(field.control) ? field.on : field.off);
            break;
        case Kind::Radio:
            // With neither button checked nothing is written, and the stored value stays.
            if (values.checked.value(field.control))
                write(field.on);
            else if (values.checked.value(field.second))
                write(field.off);
            break;
        case Kind::Mapped: {
            // The shown text leads back to its code by its position in the current language, so
            // Init::LanguageId may change only after this loop.
            const qsizetype index = translated(field.itemKeys).indexOf(shown);
            if (index >= 0)
                write(field.codes[index]);
            break;
        }
        case Kind::AutoStatus:
            // An index of -1, for no choice, keeps the stored code.
            if (values.autoStatusIndex >= 0 && values.autoStatusIndex < AutoStatusCodes.size())
                write(AutoStatusCodes[values.autoStatusIndex]);
            break;
        case Kind::Language:
            // Without the connection the box holds an id and not a name, and no lookup is
            // possible, so the key is left alone.
            if (Init::LanguageConnection)
                write(LanguageNameToId(*Init::LanguageConnection, shown));
            break;
        }
    }

    // The stored pairs go, up to the first missing number, and the list's
    // entries take their place from 01.
    const QString brand = Init::ConfigName;
    // Reads the file as it still stands, since the removals are only queued. With three stored
    // pairs and two entries, 01 to 03 are deleted and then 01 and 02 written, so no old 03
    // remains.
    for (int n = 1; !ini.ReadString(brand, deliveryKey(DeliveryNumberKey, n), {}).isEmpty(); ++n) {
        changes.append({ brand, deliveryKey(DeliveryNumberKey, n), {}, true });
        changes.append({ brand, deliveryKey(DeliveryNameKey, n), {}, true });
    }
    int n = 0;
    for (const QString &entry : values.deliveryCustomers) {
        ++n;
        // Splits at the first bar, so a name may contain further bars. "4711 | Nord" has its bar
        // at index 5: left(5) trims to 4711 and mid(6) to Nord.
        const qsizetype bar = entry.indexOf(u'|');
        const QString number = bar < 0 ? QString() : entry.left(bar).trimmed();
        const QString name = (bar < 0 ? entry : entry.mid(bar + 1)).left(MaxDeliveryNameLength).trimmed();
        changes.append({ brand, deliveryKey(DeliveryNumberKey, n), number });
        changes.append({ brand, deliveryKey(DeliveryNameKey, n), name });
    }

    applyAtOnce(ini, changes);
    // Read back from the file, as the Language key may have been left out of the changes;
    // Init::LanguageId then takes the stored id.
    Init::LanguageId = ini.ReadString(Main, u"Language"_s, u"AT"_s);
    LoadDeliveryCustomerList();
}

// SaveKonfiguration splits this form again at the bar, so the two have to change together. The
// number must not contain a bar itself.
QString DeliveryCustomerEntry(const QString &number, const QString &name)
{
    return number + u" | "_s + name;
}

QString StoredPriceViewDigest()
{
    return Init::IniFile->ReadString(Main, u"Password"_s, {});
}

// Written directly and not through the table, so that SaveKonfiguration leaves the digest as it
// is.
void StorePriceViewDigest(const QString &digest)
{
    Init::IniFile->WriteString(Main, u"Password"_s, digest);
}
