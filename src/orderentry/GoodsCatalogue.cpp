/*
 * Fetches the goods catalogue from the calculation service, keeps it as one XML file and turns
 * that file into a flat list of tree nodes plus a sorted list of codes. GoodsCatalogueCache::load
 * drives it: it discards an unusable file, fetches if none is left, and then builds the tree from
 * the file, so fresh and cached catalogues take the same path. The service class reports failures
 * by exceptions; fetch catches those of the catalogue and shows a message, while those of a stock
 * query reach the caller.
 */
#include "GoodsCatalogue.h"

#include "CalcServiceFailover.h"
#include "Clock.h"
#include "CustomerPassword.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "TIniFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"EingabemaskeHW"_s;

// Keeps only the INI pointer, which it does not own, and collects the login anew for each request,
// so no credentials are stored between calls.
class CalcServiceGoodsImpl final : public GoodsService
{
public:
    explicit CalcServiceGoodsImpl(TIniFile *ini) : m_ini(ini) { }

    QString catalogue() override
    {
        // The local variable hides the method of the same name, hence this->. The login comes
        // before the service, so a missing password ends the request before any address is tried.
        const Login login = this->login();
        return service(30)->GetGoodsStructureWithDL(login.manufacturer, login.customer, login.password);
    }

    QString stockValue(const QString &code) override
    {
        const Login login = this->login();
        // Waits up to a factor of 10 on the service timeout, against 30 for the whole catalogue.
        const QString answer = service(10)->GetGoodsStockValue(login.manufacturer, login.customer, login.password, code);
        QDomDocument document;
        QString error;
        if (!ParseXmlSafely(answer.toUtf8(), document, &error))
            throw std::runtime_error("the stock answer is no XML: " + error.toStdString());
        // An answer that parses but has no value element is an error too, so the caller can tell
        // it from a stock figure.
        const QDomElement value = FindNodeByName(document, u"value"_s);
        if (value.isNull())
            throw std::runtime_error("the stock answer holds no value");
        return GetNodeText(value);
    }

private:
    struct Login
    {
        QString manufacturer;
        qint32 customer;
        QString password;
    };

    Login login() const
    {
        const QString section = Init::ConfigName;
        Login login;
        login.manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
        login.customer = StrToIntSafe(m_ini ? m_ini->ReadString(section, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s);
        login.password = CustomerPassword(m_ini, section, InstallSettings::value(u"DefaultCustomerPassword"_s));
        if (login.password.isEmpty()) {
            WriteLogAlways(kLog, u"No customer password is set (KundenID, or DefaultCustomerPassword of "
                                 u"install.ini); the goods service is not asked."_s);
            throw std::runtime_error("no customer password");
        }
        return login;
    }

    std::shared_ptr<ITQCalcService> service(int timeoutFactor) const
    {
        // A null pointer is turned into an exception here, so both requests can use the result
        // without checking it.
        auto service = GetCalcService(timeoutFactor * Init::ServiceTimeout);
        if (!service)
            throw std::runtime_error("no service address answers");
        return service;
    }

    TIniFile *m_ini;
};

QList<GoodsItem> itemsOf(const QDomElement &items)
{
    // Takes every child element as an item, whatever its tag; only the download address is
    // trimmed.
    QList<GoodsItem> list;
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        list.append({GetNodeText(item.firstChildElement(u"commercialcode"_s)),
                     GetNodeText(item.firstChildElement(u"description"_s)),
                     GetNodeText(item.firstChildElement(u"b2bdownloadurl"_s)).trimmed()});
    return list;
}

// Every "items" child of a category or group: the grid shows the last.
void collectItems(const QDomElement &element, GoodsNode &node)
{
    for (QDomElement items = element.firstChildElement(u"items"_s); !items.isNull();
         items = items.nextSiblingElement(u"items"_s)) {
        // Replaced in each round while allItems grows: two lists of 3 and 2 items leave 2 in
        // gridItems and 5 in allItems.
        node.gridItems = itemsOf(items);
        node.allItems += node.gridItems;
    }
}

void addCodes(const QList<GoodsItem> &items, QStringList &codes)
{
    for (const GoodsItem &item : items)
        codes.append(item.code);
}

// The catalogue's date: the first eight characters of TimeStamp as yyyyMMdd.
QDate catalogueDate(const QDomDocument &document)
{
    // A missing element, or a TimeStamp that does not start with a date in this form, ends in an
    // invalid QDate, which dropUnusableCache takes as a reason to delete the file.
    const QDomElement structure = FindNodeByName(document, u"GetGoodsStructure"_s);
    if (structure.isNull())
        return {};
    return QDate::fromString(structure.attribute(u"TimeStamp"_s).left(8), u"yyyyMMdd"_s);
}

} // namespace

std::unique_ptr<GoodsService> CalcServiceGoods(TIniFile *ini)
{
    return std::make_unique<CalcServiceGoodsImpl>(ini);
}

// Nodes refer to their parent by its index in the list: -1 for the root, 0 for categories and
// messages, the category's index for groups. readable becomes false only if the XML cannot be
// parsed or has no GetGoodsStructure element. An answer with an error code is readable and gives
// the root, plus a message node for codes 3 and 4.
GoodsTree BuildGoodsTree(const QByteArray &catalogue, const std::function<QString(const QString &)> &translate,
                         bool *readable)
{
    GoodsTree tree;
    if (readable)
        *readable = false;
    QDomDocument document;
    if (!ParseXmlSafely(catalogue, document, nullptr))
        return tree;
    const QDomElement structure = FindNodeByName(document, u"GetGoodsStructure"_s);
    if (structure.isNull())
        return tree;
    if (readable)
        *readable = true;

    tree.nodes.append({GoodsNode::Kind::Root, translate(u"INPUTHW_TREEROOTNAME"_s), -1, {}, {}});
    const QString errorCode = GetNodeText(structure.firstChildElement(u"errorcode"_s)).trimmed();
    if (!errorCode.isEmpty()) {
        if (errorCode == u"3"_s || errorCode == u"4"_s)
            tree.nodes.append({GoodsNode::Kind::Message,
                               translate(errorCode == u"3"_s ? u"INPUT_KBMSG07"_s : u"INPUT_KBMSG08"_s), 0, {}, {}});
        return tree;
    }
    for (QDomElement category = structure.firstChildElement(); !category.isNull();
         category = category.nextSiblingElement()) {
        // Taken before the node is appended, so it is the position the category will get. With the
        // root at 0, a first category at 1 puts its two groups at 2 and 3, both pointing to 1, and
        // the next category lands at 4.
        const int categoryIndex = int(tree.nodes.size());
        GoodsNode node{GoodsNode::Kind::Category, category.attribute(u"name"_s), 0, {}, {}};
        collectItems(category, node);
        tree.nodes.append(node);
        for (QDomElement child = category.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == u"group"_s) {
                GoodsNode group{GoodsNode::Kind::Group, child.attribute(u"name"_s), categoryIndex, {}, {}};
                collectItems(child, group);
                // Uses allItems rather than gridItems, so codes from all item lists of the group
                // can be found, not just those of the last.
                addCodes(group.allItems, tree.quickCodes);
                tree.nodes.append(group);
            } else if (child.tagName() == u"items"_s) {
                addCodes(itemsOf(child), tree.quickCodes);
            }
        }
    }
    // Items without a code are left out, and a code listed in several groups stays once.
    tree.quickCodes.removeAll(QString());
    tree.quickCodes.sort();
    tree.quickCodes.removeDuplicates();
    return tree;
}

// The service is held by reference and must outlive the cache. Of the hooks, translate has to be
// set because it is called unchecked; the cursor and wait hooks may be empty.
GoodsCatalogueCache::GoodsCatalogueCache(QString programDir, GoodsService &service, Hooks hooks)
    : m_programDir(std::move(programDir))
    , m_service(service)
    , m_hooks(std::move(hooks))
{
}

QString GoodsCatalogueCache::path() const
{
    return m_programDir + u"/HWCache/HWTree.XML"_s;
}

// Deletes the file if it cannot be opened, has no readable date or is too old. load afterwards
// takes the file's mere presence as the sign that nothing needs fetching.
void GoodsCatalogueCache::dropUnusableCache()
{
    QFile file(path());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLogAlways(kLog, u"The cached goods catalogue %1 cannot be read (%2); it is fetched again."_s.arg(
                                 path(), file.errorString()));
        QFile::remove(path());
        return;
    }
    QDomDocument document;
    const bool parsed = ParseXmlSafely(file.readAll(), document, nullptr);
    // Closed before the removals below, since Windows does not delete a file that is still open.
    file.close();
    const QDate date = parsed ? catalogueDate(document) : QDate();
    if (!date.isValid()) {
        WriteLogAlways(kLog, u"The cached goods catalogue %1 is no catalogue with a readable TimeStamp; it is "
                             u"deleted and fetched again."_s.arg(path()));
        QFile::remove(path());
        return;
    }
    // The age runs from midnight of the stamped day. A catalogue stamped on the 1st is still used
    // at midnight of the 8th and is deleted at the first load after that.
    const qint64 ageMs = QDateTime(date, QTime(0, 0)).msecsTo(Clock::now());
    if (ageMs > qint64(7) * 24 * 3600 * 1000)
        QFile::remove(path());
}

void GoodsCatalogueCache::fetch()
{
    const Qt::CursorShape previous = m_hooks.cursor ? m_hooks.cursor() : Qt::ArrowCursor;
    if (m_hooks.setCursor)
        m_hooks.setCursor(Qt::WaitCursor);
    if (m_hooks.showWait)
        m_hooks.showWait(m_hooks.translate(u"INPUT_KBMSG01"_s) + u" (GoodsList)"_s,
                         m_hooks.translate(u"INPUT_KBMSG02"_s));
    bool failed = false;
    try {
        // The answer is complete before the disk is touched, so a failed request writes nothing.
        const QString answer = m_service.catalogue();
        if (!QDir().mkpath(m_programDir + u"/HWCache"_s))
            throw std::runtime_error("the folder HWCache cannot be made");
        // QSaveFile writes to a temporary file and puts it in place only on commit, so a write
        // that breaks off leaves no half catalogue under the real name.
        QSaveFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write((answer + u"\r\n"_s).toUtf8()) < 0 || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception &error) {
        WriteLog(kLog, u"The goods catalogue could not be fetched: "_s + QString::fromUtf8(error.what()));
        // Only noted here; the message waits until the cursor is restored and the wait window is
        // gone.
        failed = true;
    }
    if (m_hooks.setCursor)
        m_hooks.setCursor(previous);
    if (m_hooks.hideWait)
        m_hooks.hideWait();
    if (failed)
        MessageBox::show(MessageBox::Icon::None, QString(), m_hooks.translate(u"INPUT_KBMSG09"_s));
}

// A reload deletes the cached file first, so if the fetch then fails there is no older catalogue
// to fall back on.
GoodsTree GoodsCatalogueCache::load(bool reload)
{
    if (reload)
        QFile::remove(path());
    // Has to run before the existence check, because an outdated file is fetched again only once
    // it has been deleted.
    dropUnusableCache();
    if (!QFile::exists(path()))
        fetch();
    QFile file(path());
    // Reached without a file when the fetch failed; the user has then already seen the message,
    // and the tree comes back without even a root node.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool readable = false;
    GoodsTree tree = BuildGoodsTree(file.readAll(), m_hooks.translate, &readable);
    if (!readable) {
        // The service's answer is cached as it came; one that is no catalogue
        // is dropped so that the next showing asks again.
        file.close();
        WriteLogAlways(kLog, u"The goods catalogue the service sent is no catalogue; the cached copy is deleted."_s);
        QFile::remove(path());
    }
    return tree;
}
