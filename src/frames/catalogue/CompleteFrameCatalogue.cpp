/*
 * Keeps a local cache of a supplier's frame catalogue, filled from a calculation service and from
 * web downloads, and turns its XML into flat node lists, label texts and lens data sets. A
 * structure is fetched as Base64 text, unpacked in a scratch folder, checked and only then moved
 * into place; a configuration is parsed before its text is stored. Data-set archives go through
 * the cache into the database. Names from outside pass the bare-name test before they become cache
 * paths. The callers' hooks, login and database sit in one shared context, and missing ones are
 * tolerated. Service steps need a login with a password.
 */
#include "CompleteFrameCatalogue.h"

#include "CalcServiceFailover.h"
#include "Clock.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "ExtractionFolder.h"
#include "Helpers.h"
#include "Init.h"
#include "LensDataImport.h"
#include "NetTransfer.h"
#include "Paths.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "XmlLimits.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString kStructureRoot = u"GetCFStructure"_s;
const QString kConfigurationRoot = u"GetCFConfiguration"_s;
// a catalogue structure is a few megabytes at most, a configuration a few kilobytes
constexpr qint64 kMaxStructureBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxConfigurationBytes = 8LL * 1024 * 1024;

// Carries the text as UTF-8 inside the exception. The catch blocks of EnsureStructure and
// FetchConfiguration decode what() with fromUtf8, so umlauts in paths or service texts survive
// into the log.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Only the first eight characters count: "20240315" followed by a time gives 15 March 2024. The
// digit test is needed because toInt also accepts signs, and "2024-03-15" fails it at the fifth
// character. "20240230" passes it but is no calendar day, so it gives none as well.
std::optional<QDate> stampDate(const QString &stamp)
{
    const QString day = stamp.left(8);
    bool ok = day.size() == 8;
    for (const QChar ch : day)
        ok = ok && ch.isDigit();
    if (!ok)
        return std::nullopt;
    const QDate date(day.left(4).toInt(), day.mid(4, 2).toInt(), day.mid(6, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Strict parsing rejects malformed text instead of repairing it. Scheme and host are both
// required, so a local path, a file address or a bare "http:" is refused.
bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// QSaveFile writes to a temporary file and puts it in place of the target in commit(). The chain
// reaches commit() only after a complete write, so a full disk or a failed open leaves an existing
// target as it was. error must not be null.
bool writeWhole(const QString &file, const QByteArray &bytes, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

// The proxy name alone decides the route; port, user and password have no effect while it is
// empty. A missing port is passed on as 0.
TransferResult DownloadWithProxyRules(const TIniFile &ini, const QString &url, const QString &target)
{
    const QString proxy = ini.ReadString(u"MAIN"_s, u"ProxyServer"_s, {});
    if (proxy.isEmpty())
        return DownloadFile(url, target);
    const bool basic = ini.ReadString(u"MAIN"_s, u"BasicAuthentication"_s, u"false"_s).toUpper() == u"TRUE";
    return DownloadFileViaProxy(url, target, proxy, ini.ReadString(u"MAIN"_s, u"ProxyUsername"_s, {}),
                                ini.ReadString(u"MAIN"_s, u"ProxyPassword"_s, {}),
                                ini.ReadInteger(u"MAIN"_s, u"ProxyPort"_s, 0), basic);
}

CompleteFrameCatalogue::CompleteFrameCatalogue(Context context)
    : m_context(std::move(context))
{
}

// Without a translate hook the key itself becomes the visible text.
QString CompleteFrameCatalogue::tr(const QString &key) const
{
    return m_context.translate ? m_context.translate(key) : key;
}

// Without a login hook only the manufacturer is filled in. The password then stays empty, which
// makes FetchStructure and StockValue throw and FetchConfiguration return false before any service
// is called.
CompleteFrameCatalogue::Login CompleteFrameCatalogue::login() const
{
    if (m_context.login)
        return m_context.login();
    Login l;
    l.manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
    return l;
}

// The stronger outcome is tested first. With limits of 7 and 14, an age of 10 days gives Ask and
// 15 days gives Refetch, although 15 is also beyond 7. A limit of 0 switches its test off, so with
// both at 0 the result is Use whatever the day.
CompleteFrameCatalogue::Age CompleteFrameCatalogue::StructureAge(const QDate &structureDay, const QDateTime &now,
                                                                 const AgeRule &rule)
{
    // The age is fractional and counts from midnight: a structure of 1 March is exactly 7 days old
    // on 8 March at 00:00, which a limit of 7 still accepts, and 7.5 days old at noon, which it
    // does not. An invalid day is infinitely old and so exceeds every limit that is switched on.
    const double days = structureDay.isValid() ? QDateTime(structureDay, QTime(0, 0)).msecsTo(now) / 86400000.0
                                               : std::numeric_limits<double>::infinity();
    if (rule.refetchAfter > 0 && days > rule.refetchAfter)
        return Age::Refetch;
    if (rule.askAfter > 0 && days > rule.askAfter)
        return Age::Ask;
    return Age::Use;
}

QString CompleteFrameCatalogue::CacheFolder()
{
    return Init::ProgramDir + u"/CFCache"_s;
}

QString CompleteFrameCatalogue::StructureFile()
{
    return CacheFolder() + u"/CFStructure.XML"_s;
}

// Stricter than IsBareFileName alone: two dots in a row are refused even inside a name such as
// "a..b", a colon because it can mark a drive or a stream on Windows, and control characters below
// 32. The path builders below rely on this test to stay inside the cache folder.
bool CompleteFrameCatalogue::IsBareName(const QString &name)
{
    if (!IsBareFileName(name) || name.contains(u"..") || name.contains(u':'))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 32; });
}

// All trailing separators go, not just one: "data/sf6//" with id "A1" gives "data/sf6/A1.ZIP". An
// empty base gives "/A1.ZIP", which Download refuses because it has no scheme. The id is inserted
// as it is, so the caller checks it first, as EnsureDataSet does through ArchiveFile.
QString CompleteFrameCatalogue::ArchiveAddress(const QString &sf6Url, const QString &sf6Id)
{
    QString base = sf6Url.trimmed();
    while (base.endsWith(u'/') || base.endsWith(u'\\'))
        base.chop(1);
    return base + u'/' + sf6Id + u".ZIP"_s;
}

QString CompleteFrameCatalogue::ArchiveFile(const QString &sf6Id)
{
    return IsBareName(sf6Id) ? CacheFolder() + u'/' + sf6Id + u".ZIP"_s : QString();
}

// FetchConfiguration takes the empty result as a refusal and returns false, so the path can be
// passed on without a test in between.
QString CompleteFrameCatalogue::ConfigurationFile(const QString &frameCode)
{
    return IsBareName(frameCode) ? CacheFolder() + u'/' + frameCode + u".XML"_s : QString();
}

// A std::out_of_range thrown while the name is taken from the address counts as no picture: name
// stays empty and so does the result.
QString CompleteFrameCatalogue::PictureFile(const QDomElement &frame)
{
    QString name;
    try {
        name = ExtractUrlFileName(GetNodeText(FindNodeByName(frame, u"pictureurl"_s)));
    } catch (const std::out_of_range &) {
    }
    return !name.isEmpty() && IsBareName(name) ? CacheFolder() + u'/' + name : QString();
}

// The two special cases differ for the callers: FetchStructure accepts a structure without a
// TimeStamp, with the fixed old day, but fails on one whose TimeStamp cannot be read.
std::optional<QDate> CompleteFrameCatalogue::StructureDate(const QDomDocument &structure)
{
    const QDomElement root = FindNodeByName(structure, kStructureRoot);
    if (root.isNull())
        return std::nullopt;
    if (!root.hasAttribute(u"TimeStamp"_s))
        return QDate(2015, 9, 30);
    return stampDate(root.attribute(u"TimeStamp"_s));
}

std::optional<QDomDocument> CompleteFrameCatalogue::ReadStructure(const QString &file, QString *error)
{
    QFile in(file);
    // The size is checked before anything is loaded, so an oversized file costs no memory. A
    // missing file has size 0, passes here and is reported by open() below. error must not be
    // null.
    if (in.size() > kMaxStructureBytes) {
        *error = u"the file is too large"_s;
        return std::nullopt;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return std::nullopt;
    }
    QDomDocument doc;
    if (!ParseXmlLimited(in.readAll(), doc, XmlNamespaces::Processed, error))
        return std::nullopt;
    return doc;
}

// Works only inside the given folder and leaves the cached structure alone; putting the result in
// place is ReplaceStructure's task. The checks run from the outside in: login, service, answer,
// name, Base64, archive, named entry, date.
CompleteFrameCatalogue::StructureAnswer CompleteFrameCatalogue::FetchStructure(const QString &folder,
                                                                                const QString &waitTitle) const
{
    const Login l = login();
    if (l.password.isEmpty())
        fail(u"installation not configured: the customer account has no password"_s);
    // The structure call gets three times the timeout factor of the configuration and stock calls,
    // 30 against 10.
    const auto service = GetCalcService(30 * Init::ServiceTimeout);
    if (!service)
        fail(u"no calculation service answers"_s);
    StructureAnswer answer;
    answer.text = service->GetCFStructureZIPPED(l.manufacturer, l.customer, l.password);
    QDomDocument doc;
    QString error;
    if (!ParseXmlLimited(answer.text, doc, XmlNamespaces::Processed, &error))
        fail(u"the answer is no XML: "_s + error);
    const QString content = GetNodeText(FindNodeByName(doc, u"B64Content"_s));
    const QString name = GetNodeText(FindNodeByName(doc, u"Filename"_s));
    // An answer lacking either part is returned with its text only and is no exception here.
    // EnsureStructure turns it into a failure, while another caller can still read the text.
    if (content.isEmpty() || name.isEmpty())
        return answer;

    // This only shows the text for the unpacking step. Hiding the window is left to the caller, as
    // EnsureStructure does with its WaitStep.
    if (m_context.showWait)
        m_context.showWait(waitTitle, tr(u"INPUT_KBMSG06"_s));
    if (!IsBareName(name))
        fail(u"the answer names no bare file: "_s + name);
    const QByteArray bytes = Base64DecodeText(content.trimmed().toLatin1());
    if (bytes.isEmpty())
        fail(u"the archive of the answer is no Base64"_s);
    const QString zip = folder + u"/CFStructure.ZIP"_s;
    if (!writeWhole(zip, bytes, &error))
        fail(u"cannot write "_s + zip + u": "_s + error);
    // Unpacking goes into a folder of its own, so an entry that is itself called CFStructure.ZIP
    // cannot collide with the archive being read.
    const QString unpacked = folder + u"/files"_s;
    QDir().mkpath(unpacked);
    QStringList names;
    if (!ExtractZipArchive(zip, unpacked, &names, &error))
        fail(error);
    DeleteFileSafe(zip);
    // The answer and the archive may spell the name in different letter case. The path is built
    // from the entry's own spelling, because a case-sensitive file system would not find the other
    // one.
    const auto named = std::find_if(names.cbegin(), names.cend(),
                                    [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
    if (named == names.cend())
        fail(u"the archive holds no "_s + name);
    const QString file = unpacked + u'/' + *named;
    const std::optional<QDomDocument> structure = ReadStructure(file, &error);
    if (!structure)
        fail(u"the structure "_s + name + u" cannot be read: "_s + error);
    // A structure whose day cannot be read would count as infinitely old on the next check, so it
    // is not let into the cache.
    if (!StructureDate(*structure))
        fail(u"the structure "_s + name + u" has no GetCFStructure element with a readable date"_s);
    answer.structureFile = file;
    return answer;
}

// QFile::rename does not overwrite an existing file, so the old structure has to go first. Call
// this only with a structure that FetchStructure has already read and dated.
void CompleteFrameCatalogue::ReplaceStructure(const QString &from)
{
    const QString file = StructureFile();
    DeleteFileSafe(file);
    if (!QFile::rename(from, file))
        fail(u"cannot move the structure to "_s + file);
}

CompleteFrameCatalogue::Fetch CompleteFrameCatalogue::EnsureStructure(const AgeRule &rule,
                                                                      const std::function<bool()> &ask,
                                                                      const QString &waitTitle,
                                                                      QString *error) const
{
    const QString file = StructureFile();
    if (QFile::exists(file)) {
        QString why;
        const std::optional<QDomDocument> doc = ReadStructure(file, &why);
        // An unreadable file and an unreadable date both end as no day, which StructureAge treats
        // as past every active limit. The order import then fetches anew, and the dialog asks.
        const std::optional<QDate> day = doc ? StructureDate(*doc) : std::nullopt;
        const bool warn = !m_context.ini
                          || m_context.ini->ReadString(u"MAIN"_s, u"CFUPDATEWARNING"_s, u"JA"_s) != u"NEIN";
        // CFUPDATEWARNING set to exactly "NEIN" removes only the question. The forced limit
        // remains: with 7 and 14 days, a structure of 10 days is then used silently and one of 15
        // days is still fetched. Without an INI the question stays on.
        AgeRule effective = rule;
        if (!warn)
            effective.askAfter = 0;
        switch (StructureAge(day.value_or(QDate()), Clock::now(), effective)) {
        case Age::Use:
            return Fetch::NotNeeded;
        case Age::Ask:
            // Without an ask hook, or when the answer is no, the existing file is used and no
            // error is reported.
            if (!ask || !ask())
                return Fetch::NotNeeded;
            break;
        case Age::Refetch:
            break;
        }
    }
    // Created after the question, so the wait window does not cover it, and outside the try block,
    // so it lasts until a failure has been logged.
    const WaitStep wait(*this, waitTitle, tr(u"INPUT_KBMSG02"_s));
    try {
        QDir().mkpath(CacheFolder());
        // The scratch folder lies inside the cache folder, so the later move of the structure
        // stays within one folder tree.
        const ExtractionFolder folder(CacheFolder(), u"CFStructure-"_s);
        if (!folder.isValid())
            fail(u"no extraction folder: "_s + folder.errorString());
        const StructureAnswer answer = FetchStructure(folder.path(), waitTitle);
        // an answer without archive is not kept: the old structure stays
        if (answer.structureFile.isEmpty())
            fail(u"the answer carries no structure archive"_s);
        ReplaceStructure(answer.structureFile);
        return Fetch::Replaced;
    } catch (const std::exception &failure) {
        const QString what = QString::fromUtf8(failure.what());
        WriteLogAlways(m_context.logTag, u"Frame catalogue: "_s + what);
        if (error)
            *error = what;
        return Fetch::Failed;
    }
}

// The tree is a flat list in which each node holds the index of its parent: the root is 0 with
// parent -1, the first heading 1, its first subheading 2 and a frame below that 3 with parent 2.
// The next subheading gets index 4 and parent 1 again. Inserting or removing nodes afterwards
// would break these indexes.
CatalogueNodes CompleteFrameCatalogue::FrameTree(const QDomDocument &structure, const QString &rootText,
                                                 const QString &error3Text, const QString &error4Text,
                                                 QStringList *codes)
{
    CatalogueNodes nodes{CatalogueNode{rootText, -1, {}, true}};
    const QDomElement root = FindNodeByName(structure, kStructureRoot);
    const QString error = GetNodeText(FindNodeByName(root, u"errorcode"_s));
    // Any error code ends the build here, so codes receives nothing.
    if (!error.isEmpty()) {
        if (error == u"3")
            nodes.append(CatalogueNode{error3Text, 0, {}, false});
        else if (error == u"4")
            nodes.append(CatalogueNode{error4Text, 0, {}, false});
        return nodes;
    }
    const auto text = [](const QDomElement &frame, const QString &name) {
        return GetNodeText(FindNodeByName(frame, name));
    };
    for (QDomElement one = root.firstChildElement(); !one.isNull(); one = one.nextSiblingElement()) {
        // The index is taken before the append, while the size still equals the position the new
        // node will get.
        const int oneAt = int(nodes.size());
        nodes.append(CatalogueNode{one.attribute(u"name"_s), 0, {}, false});
        for (QDomElement two = one.firstChildElement(); !two.isNull(); two = two.nextSiblingElement()) {
            const int twoAt = int(nodes.size());
            nodes.append(CatalogueNode{two.attribute(u"name"_s), oneAt, {}, false});
            for (QDomElement frame = two.firstChildElement(); !frame.isNull(); frame = frame.nextSiblingElement()) {
                QString caption = text(frame, u"framename"_s);
                caption.append(u' ').append(text(frame, u"color"_s));
                nodes.append(CatalogueNode{caption, twoAt, frame, false});
                // Gets one entry per frame node and none for headings, so the n-th code belongs to
                // the n-th frame and not to node n.
                if (codes)
                    codes->append(text(frame, u"framecode"_s));
            }
        }
    }
    return nodes;
}

// QHash::value returns an empty string for an unknown key, which clears the label. The material
// OPTYL is in the table but is blanked unless optyl is set.
QList<std::pair<QString, QString>> CompleteFrameCatalogue::FrameLabels(const QDomElement &frame, bool optyl)
{
    static const QHash<QString, QString> materials = {{u"METAL"_s, u"Metall"_s},     {u"PLASTIC"_s, u"Kunststoff"_s},
                                                      {u"DRILLED"_s, u"Bohrbrille"_s}, {u"NYLOR"_s, u"Nylor"_s},
                                                      {u"OPTYL"_s, u"Optyl"_s}};
    static const QHash<QString, QString> genders = {{u"0"_s, u"Uni"_s}, {u"1"_s, u"Herren"_s}, {u"2"_s, u"Damen"_s}};
    const auto text = [&frame](const QString &name) { return GetNodeText(FindNodeByName(frame, name)); };
    const QString material = text(u"framematerial"_s);
    QList<std::pair<QString, QString>> labels{
        {u"LBKB_Name"_s, text(u"framename"_s)},
        {u"LBKB_Material"_s, material == u"OPTYL" && !optyl ? QString() : materials.value(material)},
        {u"LBKB_Gender"_s, genders.value(text(u"gender"_s))},
        {u"LBKB_Color"_s, text(u"color"_s)}};
    for (const auto &[label, element] : {std::pair{u"LBKB_Width"_s, u"boxwidth"_s}, {u"LBKB_Height"_s, u"boxheight"_s},
                                         {u"LBKB_dbl"_s, u"dbl"_s}, {u"LBKB_depth"_s, u"depth"_s}})
        labels.append({label, text(element) + u" mm"_s});
    labels.append({u"LBFrameCode"_s, text(u"framecode"_s)});
    return labels;
}

// Each attribute is searched through the whole structure before the next is tried, so a frameid
// match wins over a framecode match that stands earlier in the document. *frameId is left
// untouched when nothing matches.
QDomElement CompleteFrameCatalogue::FindFrameItem(const QDomDocument &structure, const QString &id, QString *frameId)
{
    if (id.isEmpty())
        return {};
    for (const QString &attribute : {u"frameid"_s, u"framecode"_s, u"EAN13"_s}) {
        const QDomElement item = FindNodeByAttribute(structure, u"item"_s, attribute, id);
        if (!item.isNull()) {
            if (frameId)
                *frameId = item.attribute(u"frameid"_s);
            return item;
        }
    }
    return {};
}

// Unlike StructureDate, a document without the root element also gets the fixed old day instead of
// none.
std::optional<QDate> CompleteFrameCatalogue::ConfigurationDate(const QDomDocument &configuration)
{
    const QDomElement root = FindNodeByName(configuration, kConfigurationRoot);
    if (root.isNull() || !root.hasAttribute(u"TimeStamp"_s))
        return QDate(2015, 1, 1);
    return stampDate(root.attribute(u"TimeStamp"_s));
}

// The limit is a moment: for 1 March and 7 days, the configuration is still current on 8 March at
// 00:00 and outdated right after. addDays counts calendar days, so a clock change does not shift
// it.
bool CompleteFrameCatalogue::ConfigurationOutdated(const QDomDocument &configuration, const QDateTime &now,
                                                   int maxDays)
{
    const std::optional<QDate> day = ConfigurationDate(configuration);
    return !day || now > day->startOfDay().addDays(maxDays);
}

std::optional<QDomDocument> CompleteFrameCatalogue::ReadConfiguration(const QString &file) const
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte more than allowed tells a file of exactly the limit from a larger one
    // without loading the rest.
    const QByteArray bytes = in.read(kMaxConfigurationBytes + 1);
    if (bytes.size() > kMaxConfigurationBytes) {
        WriteLog(m_context.logTag, u"%1 is too large for a frame configuration."_s.arg(file));
        return std::nullopt;
    }
    // the cache holds the answer's characters as UTF-8, whatever its declaration says
    QDomDocument doc;
    QString error;
    if (!ParseXmlLimited(QString::fromUtf8(bytes), doc, XmlNamespaces::Processed, &error)) {
        WriteLog(m_context.logTag, u"%1 cannot be read: %2"_s.arg(file, error));
        return std::nullopt;
    }
    return doc;
}

// Returns false for every failure; the reason goes only to the log, and a missing password or
// empty path is not logged at all. The file is touched only after the answer has been parsed.
bool CompleteFrameCatalogue::FetchConfiguration(const QString &frameCode, const QString &file) const
{
    const Login l = login();
    if (l.password.isEmpty() || file.isEmpty())
        return false;
    const WaitStep wait(*this, tr(u"INPUT_KBMSG01"_s) + u" (CFConfig)"_s, tr(u"INPUT_KBMSG02"_s));
    QDir().mkpath(CacheFolder());
    try {
        const auto service = GetCalcService(10 * Init::ServiceTimeout);
        if (!service)
            fail(u"no calculation service answers"_s);
        const QString answer = service->GetCFConfiguration(l.manufacturer, l.customer, l.password, frameCode, u"DE"_s);
        // only a readable answer is kept: a document type or garbage would
        // otherwise be read again on every choice of the frame
        QDomDocument doc;
        QString error;
        if (!ParseXmlLimited(answer, doc, XmlNamespaces::Processed, &error))
            fail(u"the answer is no XML: "_s + error);
        // Stored as UTF-8 to match ReadConfiguration, which decodes the bytes the same way before
        // parsing. Changing one side alone would garble umlauts.
        QByteArray bytes = answer.toUtf8();
        bytes.append("\r\n");
        if (!writeWhole(file, bytes, &error))
            fail(u"cannot write "_s + file + u": "_s + error);
        return true;
    } catch (const std::exception &error) {
        WriteLog(m_context.logTag, u"GetCFConfiguration: "_s + QString::fromUtf8(error.what()));
        return false;
    }
}

// Uses the same parent indexes as FrameTree. A group keeps its heading even when keep rejects all
// its offers.
CatalogueNodes CompleteFrameCatalogue::OfferTree(const QDomDocument &configuration,
                                                 const std::function<bool(const QDomElement &offer)> &keep)
{
    CatalogueNodes nodes{CatalogueNode{u"Verglasungsauswahl"_s, -1, {}, true}};
    const QDomElement root = FindNodeByName(configuration, kConfigurationRoot);
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        const int groupNode = int(nodes.size());
        nodes.append(CatalogueNode{group.attribute(u"name"_s), 0, {}, false});
        for (QDomElement offer = group.firstChildElement(); !offer.isNull(); offer = offer.nextSiblingElement()) {
            if (!keep || keep(offer))
                nodes.append(CatalogueNode{GetNodeText(FindNodeByName(offer, u"productname"_s)), groupNode, offer,
                                           false});
        }
    }
    return nodes;
}

QDomElement CompleteFrameCatalogue::FindOffer(const QDomDocument &configuration, const QString &offerId)
{
    // attribute() gives an empty string for a missing attribute, so without this test an empty id
    // would find the first offer that has no itemid.
    if (offerId.isEmpty())
        return {};
    const QDomElement root = FindNodeByName(configuration, kConfigurationRoot);
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        for (QDomElement offer = group.firstChildElement(); !offer.isNull(); offer = offer.nextSiblingElement()) {
            if (offer.attribute(u"itemid"_s) == offerId)
                return offer;
        }
    }
    return {};
}

// The address is checked before any transfer starts, so a data-set address from a configuration
// cannot lead to another scheme. Without an INI the download goes directly.
QString CompleteFrameCatalogue::Download(const QString &url, const QString &file) const
{
    if (!isWebAddress(url))
        return u"not an http or https address"_s;
    const TransferResult result = m_context.ini ? DownloadWithProxyRules(*m_context.ini, url, file)
                                                : DownloadFile(url, file);
    return result ? QString() : result.error;
}

// Unlike FetchConfiguration, this lets failures reach the caller, so an unavailable service cannot
// be taken for a stock figure.
QString CompleteFrameCatalogue::StockValue(const QString &frameCode) const
{
    const Login l = login();
    if (l.password.isEmpty())
        fail(u"installation not configured: the customer account has no password"_s);
    const auto service = GetCalcService(10 * Init::ServiceTimeout);
    if (!service)
        fail(u"no calculation service answers"_s);
    const QString answer = service->GetFrameStockValue(l.manufacturer, l.customer, l.password, frameCode);
    QDomDocument doc;
    QString error;
    if (!ParseXmlLimited(answer, doc, XmlNamespaces::Processed, &error))
        fail(u"The stock answer is no XML: "_s + error);
    const QDomElement value = FindNodeByName(doc, u"value"_s);
    // A missing element is an error, while an element that is present is returned with whatever
    // text it has.
    if (value.isNull())
        fail(u"The stock answer has no value"_s);
    return GetNodeText(value);
}

// A database error is logged and gives the same false as a missing data set, so EnsureDataSet goes
// on to fetch the archive in both cases. The id is bound as a parameter and needs no quoting.
bool CompleteFrameCatalogue::DataSetPresent(const QString &sf6Id) const
{
    if (!m_context.completeFrame)
        return false;
    try {
        QSqlQuery query = m_context.completeFrame->exec(u"SELECT COUNT(*) FROM HEAD WHERE SF6ID = ?"_s, {sf6Id});
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const DbError &error) {
        WriteLog(m_context.logTag, error.message());
        return false;
    }
}

// False can mean that the lens is not in the data set, that the data set is missing, or that the
// query failed.
bool CompleteFrameCatalogue::DataSetHoldsLens(const QString &sf6Id, const QString &lensCode) const
{
    if (!m_context.completeFrame)
        return false;
    try {
        QSqlQuery query = m_context.completeFrame->exec(
            u"SELECT COUNT(*) FROM LENSTYPE WHERE SF6ID = ? AND CODEGRUNDGLAS = ?"_s, {sf6Id, lensCode});
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const DbError &error) {
        WriteLog(m_context.logTag, error.message());
        return false;
    }
}

// Without a database it returns before touching the archive, so the file stays for a later import.
bool CompleteFrameCatalogue::ImportArchive(const QString &archive, const QString &sf6Id) const
{
    if (!m_context.completeFrame)
        return false;
    const WaitStep wait(*this, tr(u"INPUT_KBMSG01"_s) + u" (ImpSF6)"_s, tr(u"INPUT_KBMSG02"_s));
    QString error;
    if (ImportLensDataZip(archive, *m_context.completeFrame, sf6Id, &error))
        return true;
    // The data set keeps what it had. An archive that cannot be imported
    // would be tried again on every check and never fetched anew.
    WriteLogAlways(m_context.logTag,
                   u"Data set %1 could not be imported: %2; the archive is removed."_s.arg(sf6Id, error));
    DeleteFileSafe(archive);
    return false;
}

// Reports nothing to the caller; use DataSetPresent or DataSetHoldsLens afterwards to learn the
// outcome.
void CompleteFrameCatalogue::EnsureDataSet(const QString &sf6Id, const QString &sf6Url) const
{
    const QString archive = ArchiveFile(sf6Id);
    if (archive.isEmpty()) {
        WriteLogAlways(m_context.logTag, u"A glazing offer names a data set that is not a plain file name; "
                                         "it is not fetched."_s);
        return;
    }
    // an archive left from before is imported first
    if (QFile::exists(archive))
        ImportArchive(archive, sf6Id);
    // The database decides, not the import result: when importing the leftover archive fails but
    // the data set was there before, nothing is downloaded.
    if (DataSetPresent(sf6Id))
        return;
    // ImportArchive removes an archive it cannot import, so a broken leftover is gone by now and
    // is replaced by a fresh download in the same call.
    if (!QFile::exists(archive)) {
        QDir().mkpath(CacheFolder());
        // Ends with this block, before ImportArchive opens its own WaitStep. Nested ones would let
        // the inner one hide the window while the outer step is still running.
        const WaitStep wait(*this, tr(u"INPUT_KBMSG01"_s) + u" (CFSF6)"_s, tr(u"INPUT_KBMSG02"_s));
        const QString error = Download(ArchiveAddress(sf6Url, sf6Id), archive);
        if (!error.isEmpty())
            WriteLogAlways(m_context.logTag, u"Data set %1 could not be fetched: %2"_s.arg(sf6Id, error));
    }
    if (QFile::exists(archive))
        ImportArchive(archive, sf6Id);
}

// Keeps a reference to the catalogue's context, so the catalogue must outlive the step.
CompleteFrameCatalogue::WaitStep::WaitStep(const CompleteFrameCatalogue &catalogue, const QString &line1,
                                           const QString &line2)
    : m_context(catalogue.context())
{
    // The current cursor is read before it is changed; the other way round, the destructor would
    // restore the hourglass.
    if (m_context.cursor)
        m_cursor = m_context.cursor();
    if (m_context.setCursor)
        m_context.setCursor(Qt::WaitCursor);
    if (m_context.showWait)
        m_context.showWait(line1, line2);
}

// Also runs when an exception leaves the step, so no failure leaves the window or the hourglass
// behind. If only setCursor is set, the cursor becomes the arrow.
CompleteFrameCatalogue::WaitStep::~WaitStep()
{
    if (m_context.hideWait)
        m_context.hideWait();
    if (m_context.setCursor)
        m_context.setCursor(m_cursor);
}
