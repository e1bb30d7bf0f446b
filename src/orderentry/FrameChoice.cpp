/*
 * Reacts to the two trees and two buttons of the complete-frame page. Selecting a frame puts its
 * element into the shared order state, renews the cached files where needed, then shows stock,
 * picture and labels and fills the second tree from the configuration. Selecting an offer there
 * puts the glazing element into the same state and enables the continue button, so the continue
 * step depends on both selections having run in that order. Requests to the service and reading of
 * its files go through an OrderEntryCFCatalogue made for each call; this class keeps no answer of
 * its own outside the order state.
 */
#include "FrameChoice.h"

#include "Clock.h"
#include "CompleteFrameDataCheck.h"
#include "DataHelpers.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "TIniFile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using E = ControlStore::Event;

const QString kLog = u"Eingabemaske"_s;
const QString kButton = u"BTFrameAvail"_s;
const QString kContinue = u"BTContinueCF"_s;
constexpr int kMaxAgeDays = 14;

QString text(const QDomElement &frame, const QString &name)
{
    return GetNodeText(FindNodeByName(frame, name));
}

} // namespace

// Each handler is first defined under a name and then bound to a control's event by that same
// name, so the two strings of a pair must match. The lambdas capture this, so the object has to
// live as long as the store can still call them.
FrameChoice::FrameChoice(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"BTFrameAvailClick"_s, [this] { BTFrameAvailClick(); });
    m_c.on(E::Click, kButton, u"BTFrameAvailClick"_s);
    m_c.define(u"TreeView1Change"_s, [this] { TreeView1Change(); });
    m_c.on(E::Change, u"TreeView1"_s, u"TreeView1Change"_s);
    m_c.define(u"TreeView2Change"_s, [this] { TreeView2Change(); });
    m_c.on(E::Change, u"TreeView2"_s, u"TreeView2Change"_s);
    m_c.define(u"BTContinueCFClick"_s, [this] { BTContinueCFClick(); });
    m_c.on(E::Click, kContinue, u"BTContinueCFClick"_s);
}

QString FrameChoice::CacheFolder()
{
    return CompleteFrameCatalogue::CacheFolder();
}

bool FrameChoice::IsBareName(const QString &name)
{
    return CompleteFrameCatalogue::IsBareName(name);
}

QDate FrameChoice::ConfigurationDate(const QDomDocument &configuration)
{
    return CompleteFrameCatalogue::ConfigurationDate(configuration).value_or(QDate(2015, 1, 1));
}

bool FrameChoice::ConfigurationOutdated(const QDomDocument &configuration, const QDateTime &now)
{
    return CompleteFrameCatalogue::ConfigurationOutdated(configuration, now, kMaxAgeDays);
}

// Any child element counts as a group, whatever its tag. An element without children is a readable
// but useless answer, and TreeView1Change uses this test to discard such a file.
bool FrameChoice::HasGroups(const QDomDocument &configuration)
{
    const QDomElement root = FindNodeByName(configuration, u"GetCFConfiguration"_s);
    return !root.isNull() && !root.firstChildElement().isNull();
}

CatalogueNodes FrameChoice::GlazingNodes(const QDomDocument &configuration)
{
    return CompleteFrameCatalogue::OfferTree(configuration);
}

QString FrameChoice::ArchiveAddress(const QString &sf6Url, const QString &sf6Id)
{
    return CompleteFrameCatalogue::ArchiveAddress(sf6Url, sf6Id);
}

CompleteFrameCatalogue::Login FrameChoice::login() const
{
    return OrderEntryCFCatalogue(m_entry).login();
}

// The message box comes up on each call that finds no password. TreeView1Change therefore asks
// once and passes the result on to the stock and configuration steps.
bool FrameChoice::loginConfigured()
{
    if (!login().password.isEmpty())
        return true;
    WriteLogAlways(kLog, u"No customer password is set (KundenID, or DefaultCustomerPassword of install.ini); "
                         "the complete-frame service is not asked."_s);
    MessageBox::show(MessageBox::Icon::None, QString(), m_entry.tr(u"INPUT_KBNOTCONFIGURED"_s), MessageBox::Ok);
    return false;
}

QString FrameChoice::stockValue(const QString &frameCode) const
{
    return OrderEntryCFCatalogue(m_entry).StockValue(frameCode);
}

// Colour and warning are decided separately. With a limit of 5, a stock of 3 gives a green button
// and the message, 5 gives green without it, and 0 gives red with it. A limit of 0, also used when
// there is no ini file, switches the message off.
void FrameChoice::stockColour(int stock)
{
    m_c.setColour(kButton, stock != 0 ? u"#00ff00"_s : u"#ff7f80"_s);
    const TIniFile *ini = m_entry.context().ini;
    const int limit = StrToIntSafe(ini ? ini->ReadString(u"MAIN"_s, u"CFLOWLIMIT"_s, u"0"_s) : u"0"_s);
    if (limit != 0 && stock < limit)
        MessageBox::show(MessageBox::Icon::None, QString(), u"Bestand der gewählten Fassung kritisch."_s,
                         MessageBox::Ok);
}

// A failed query ends in the same red button as an empty stock; only the log tells them apart.
// BTFrameAvailClick, in contrast, tells the operator that the query failed.
void FrameChoice::showStock(const QString &frameCode)
{
    int stock = 0;
    try {
        stock = StrToIntSafe(stockValue(frameCode));
    } catch (const std::exception &error) {
        // an unknown stock counts as none
        WriteLog(kLog, u"GetFrameStockValue: "_s + QString::fromUtf8(error.what()));
        stock = 0;
    }
    stockColour(stock);
}

void FrameChoice::BTFrameAvailClick()
{
    const QString frameCode = text(m_state.CFFrameNode, u"framecode"_s);
    if (frameCode.isEmpty())
        return;
    // Stays empty both without a password and after a failed query, so one fallback text serves
    // both. Without a password the operator sees two boxes: the one of loginConfigured, then this
    // fallback.
    QString answer;
    if (loginConfigured()) {
        try {
            answer = u"Verfügbar : "_s + stockValue(frameCode) + u" Stück"_s;
        } catch (const std::exception &error) {
            WriteLog(kLog, u"GetFrameStockValue: "_s + QString::fromUtf8(error.what()));
        }
    }
    if (answer.isEmpty())
        answer = u"Bestand der gewählten Fassung nicht abrufbar."_s;
    MessageBox::show(MessageBox::Icon::None, QString(), answer, MessageBox::Ok);
}

QString FrameChoice::download(const QString &url, const QString &file)
{
    return OrderEntryCFCatalogue(m_entry).Download(url, file);
}

void FrameChoice::TreeView1Change()
{
    // 1
    m_c.setEnabled(kContinue, false);
    const CatalogueNode *node = m_c.selectedNode(u"TreeView1"_s);
    if (!node || node->element.isNull()) {
        m_state.CFFrameNode = {};
        return;
    }
    // QDomElement is a handle to shared data, so the order state and this function refer to the
    // same element as the tree node.
    const QDomElement frame = node->element;
    m_state.CFFrameNode = frame;

    const QString code = text(frame, u"framecode"_s);
    const bool codeUsable = IsBareName(code);
    if (!codeUsable)
        WriteLogAlways(kLog, u"The frame code is not a plain file name; the frame's configuration is "
                             "neither read nor stored."_s);
    QString pictureName;
    // An address that yields no file name leaves pictureName empty, which the steps below take as
    // a frame without a picture.
    try {
        pictureName = ExtractUrlFileName(text(frame, u"pictureurl"_s));
    } catch (const std::out_of_range &) {
    }
    if (!pictureName.isEmpty() && !IsBareName(pictureName)) {
        WriteLogAlways(kLog, u"The frame's picture name is not a plain file name; it is not fetched."_s);
        pictureName.clear();
    }
    const QString folder = CacheFolder();
    // An empty path stands for "do not touch the cache" from here on. A usable code AB12 gives
    // AB12.XML in the cache folder.
    const QString configFile = codeUsable ? folder + u'/' + code + u".XML"_s : QString();
    const QString pictureFile = pictureName.isEmpty() ? QString() : folder + u'/' + pictureName;

    // 2: the age of the cached configuration
    if (codeUsable && QFile::exists(configFile)) {
        // An unreadable file is judged as an empty document, so it goes through the age test like
        // any other.
        const std::optional<QDomDocument> cached = readConfiguration(configFile);
        if (ConfigurationOutdated(cached ? *cached : QDomDocument(), Clock::now())) {
            DeleteFileSafe(configFile);
            // The picture carries no date of its own and ages with the configuration. Deleting it
            // here, before step 3, is what makes that step fetch a new one.
            if (!pictureFile.isEmpty())
                DeleteFileSafe(pictureFile);
        }
    }

    // 3: the picture
    if (!pictureFile.isEmpty() && !QFile::exists(pictureFile)) {
        QDir().mkpath(folder);
        // Held by its scope: the wait step ends with this block, after the download has returned.
        const OrderEntryWaitStep wait(m_entry.context(), m_entry.tr(u"INPUT_KBMSG01"_s) + u" (FramePic)"_s,
                                      m_entry.tr(u"INPUT_KBMSG02"_s));
        const QString error = download(text(frame, u"pictureurl"_s), pictureFile);
        if (!error.isEmpty())
            WriteLog(kLog, u"The frame's picture could not be fetched: "_s + error);
    }

    // 4, 5: stock and button; without the password nothing is asked
    const bool haveLogin = loginConfigured();
    // The stock is asked with the code as it stands, even if it cannot name a file; the bare-name
    // rule protects only the cache paths.
    if (haveLogin)
        showStock(code);
    else
        stockColour(0);

    // 6, 7
    showPicture(pictureFile);
    frameLabels(frame);

    // 8, 9: the configuration, fetched when missing or without groups
    std::optional<QDomDocument> configuration;
    if (codeUsable) {
        if (!QFile::exists(configFile))
            fetchConfiguration(code, configFile, haveLogin);
        configuration = readConfiguration(configFile);
        // Allows one more fetch for a file that is unreadable or has no groups. If the first fetch
        // left no file, the exists test prevents a second request. Without a login the bad file is
        // deleted and nothing replaces it, so the glazing tree ends up empty. The second result is
        // taken as it is.
        if (QFile::exists(configFile) && !(configuration && HasGroups(*configuration))) {
            DeleteFileSafe(configFile);
            fetchConfiguration(code, configFile, haveLogin);
            configuration = readConfiguration(configFile);
        }
    }
    // 10
    fillGlazingTree(configuration);
}

// A missing picture is replaced by a blank page, so the picture of the previously selected frame
// does not stay on show.
void FrameChoice::showPicture(const QString &pictureFile)
{
    // only ever shown as an image: the picture control reads the file as one
    m_c.setText(u"ImageFrame"_s,
                !pictureFile.isEmpty() && QFile::exists(pictureFile) ? pictureFile : u"about:blank"_s);
}

void FrameChoice::frameLabels(const QDomElement &frame)
{
    for (const auto &[label, value] : CompleteFrameCatalogue::FrameLabels(frame, false))
        m_c.setText(label, value);
}

std::optional<QDomDocument> FrameChoice::readConfiguration(const QString &file) const
{
    return OrderEntryCFCatalogue(m_entry).ReadConfiguration(file);
}

// Reports nothing back: the caller learns the outcome by looking for the file and reading it.
// Without a login it does nothing.
void FrameChoice::fetchConfiguration(const QString &frameCode, const QString &file, bool haveLogin)
{
    if (haveLogin)
        OrderEntryCFCatalogue(m_entry).FetchConfiguration(frameCode, file);
}

void FrameChoice::fillGlazingTree(const std::optional<QDomDocument> &configuration)
{
    // The old offer belongs to the previous frame's configuration, so it is dropped before the new
    // one is known, also when there is none.
    m_state.CFGlasingNode = {};
    m_state.CFConfiguration = configuration ? *configuration : QDomDocument();
    if (!configuration) {
        m_c.setTreeNodes(u"TreeView2"_s, {});
        return;
    }
    // The tree is hidden while its nodes are replaced and is visible afterwards, whatever it was
    // before.
    m_c.setVisible(u"TreeView2"_s, false);
    m_c.setTreeNodes(u"TreeView2"_s, GlazingNodes(*configuration));
    m_c.setVisible(u"TreeView2"_s, true);
}

void FrameChoice::TreeView2Change()
{
    const CatalogueNode *node = m_c.selectedNode(u"TreeView2"_s);
    const bool offer = node && !node->element.isNull();
    // A null element overwrites an earlier offer, so choosing a heading leaves nothing behind for
    // the continue step.
    m_state.CFGlasingNode = offer ? node->element : QDomElement();
    m_c.setEnabled(kContinue, offer);
}
