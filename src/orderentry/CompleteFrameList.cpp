/*
 * Keeps the frame catalogue, an XML structure cached in the CFCache folder, up to date and shows
 * it as a tree with a quick-select list of frame codes. Loading runs in a fixed order: judge the
 * cached file's age, fetch it when it is absent, build the tree from it. The steps pass their
 * result on through the file itself, as deleting it is what causes a fetch. The refresh button
 * fetches first, clears the cached data and then goes through the same loading. Selections made by
 * code run the tree's change handling as well.
 */
#include "CompleteFrameList.h"

#include "CFCacheClearing.h"
#include "CalcServiceFailover.h"
#include "Clock.h"
#include "CompleteFrameDataCheck.h"
#include "CustomerPassword.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "ExtractionFolder.h"
#include "FramePageOps.h"
#include "FrameChoice.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderSaving.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "XmlLimits.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using E = ControlStore::Event;

const QString kLog = u"Eingabemaske"_s;
const QString kTree = u"TreeView1"_s;
const QString kQuick = u"CBQuickSelect"_s;
const QString kRoot = u"GetCFStructure"_s;

QString structureFile()
{
    return CFCacheFolder() + u"/CFStructure.XML"_s;
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

std::optional<QDomDocument> readStructure(const QString &file, QString *error)
{
    return CompleteFrameCatalogue::ReadStructure(file, error);
}

} // namespace

// Hooks the list into the form and into the saving of orders. The registered callbacks hold this
// object's address, so it must exist for as long as the controls and the saving can call them.
CompleteFrameList::CompleteFrameList(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
    , m_stock(entry)
{
    // Always reports true, so the stock check itself does not stop a saving through this result;
    // what it finds can only reach the caller through the row.
    entry.saving().completeFrameStockCheck = [this](QVariantMap &row) {
        m_stock.check(row);
        return true;
    };
    m_c.define(u"BitBtn1Click"_s, [this] { BitBtn1Click(); });
    m_c.on(E::Click, u"BitBtn1"_s, u"BitBtn1Click"_s);
    m_c.define(u"CBQuickSelectExit"_s, [this] { CBQuickSelectExit(); });
    m_c.on(E::Exit, kQuick, u"CBQuickSelectExit"_s);
    // Enter in the field selects as leaving it does
    m_c.define(u"CBQuickSelectKeyPress"_s, [this] {
        // Character 13 is the Enter key. The field keeps the focus, so leaving it later runs the
        // selection once more.
        if (m_c.key() == QChar(13))
            CBQuickSelectExit();
    });
    m_c.on(E::KeyPress, kQuick, u"CBQuickSelectKeyPress"_s);
}

// Changes a local copy of the shared age limits. With ask false, askAfter becomes 0 for this call
// only.
CompleteFrameList::Age CompleteFrameList::StructureAge(const QDate &structureDay, const QDateTime &now, bool ask)
{
    CompleteFrameCatalogue::AgeRule rule = CompleteFrameCatalogue::OrderEntryAges;
    if (!ask)
        rule.askAfter = 0;
    return CompleteFrameCatalogue::StructureAge(structureDay, now, rule);
}

std::optional<QDate> CompleteFrameList::StructureDate(const QDomDocument &structure)
{
    return CompleteFrameCatalogue::StructureDate(structure);
}

CatalogueNodes CompleteFrameList::FrameNodes(const QDomDocument &structure, const QString &rootText,
                                             const QString &error3Text, const QString &error4Text,
                                             QStringList *codes)
{
    return CompleteFrameCatalogue::FrameTree(structure, rootText, error3Text, error4Text, codes);
}

void CompleteFrameList::LoadCFList()
{
    load(true);
}

void CompleteFrameList::LoadCFListUnattended()
{
    load(false);
}

// The existence of the file is tested twice on purpose: checkAge may have deleted it in between,
// and a deleted file is fetched just like one that was never there. The tree is built in either
// case, since buildTree also handles a file that is still missing.
void CompleteFrameList::load(bool ask)
{
    const QString file = structureFile();
    // 1: the age of the cached structure
    if (QFile::exists(file))
        checkAge(file, ask);
    // 2: the fetch when there is none
    if (!QFile::exists(file)) {
        const OrderEntryWaitStep wait(m_entry.context(), m_entry.tr(u"INPUT_KBMSG01"_s) + u" (FrameList)"_s,
                                      m_entry.tr(u"INPUT_KBMSG02"_s));
        try {
            QDir().mkpath(CFCacheFolder());
            // The answer is unpacked into a folder of its own, and the cached file is replaced
            // only once fetch has returned a structure.
            const ExtractionFolder folder(CFCacheFolder(), u"CFStructure-"_s);
            if (!folder.isValid())
                fail(u"no extraction folder: "_s + folder.errorString());
            const Answer answer = fetch(folder.path());
            // an error answer of the service is not kept
            if (!answer.structureFile.isEmpty())
                replaceStructure(answer.structureFile);
        } catch (const std::exception &error) {
            // Covers the service, the folder and the replacing alike. The loading continues, and
            // without a file the trees are emptied.
            failed(QString::fromUtf8(error.what()));
        }
    }
    // 3: the tree
    buildTree(file);
}

// Gives no result of its own; the caller sees the decision by whether the file still exists.
void CompleteFrameList::checkAge(const QString &file, bool ask)
{
    QString error;
    const std::optional<QDomDocument> doc = readStructure(file, &error);
    std::optional<QDate> day;
    if (!doc)
        error = u"it cannot be read: "_s + error;
    else if (!(day = StructureDate(*doc)))
        error = FindNodeByName(*doc, kRoot).isNull() ? u"it has no GetCFStructure element"_s
                                                      : u"its TimeStamp holds no date"_s;
    // A file without a usable date can never be judged by age, so it is deleted without asking,
    // even in the unattended loading.
    if (!day) {
        WriteLogAlways(kLog, u"The cached frame catalogue "_s + file + u" is deleted and fetched again: "_s + error);
        DeleteFileSafe(file);
        return;
    }
    const TIniFile *ini = m_entry.context().ini;
    // Only the exact value "NEIN" turns the question off; a missing INI or entry leaves it on. The
    // unattended loading does not ask whatever the setting says.
    const bool warn = !ini || ini->ReadString(u"MAIN"_s, u"CFUPDATEWARNING"_s, u"JA"_s) != u"NEIN";
    switch (StructureAge(*day, Clock::now(), ask && warn)) {
    case Age::Use:
        break;
    case Age::Refetch:
        DeleteFileSafe(file);
        break;
    case Age::Ask:
        // Any answer but Yes keeps the file, and the tree is then built from the older catalogue.
        if (MessageBox::show(MessageBox::Icon::Question, QString(), m_entry.tr(u"INPUT_MSG41"_s),
                             MessageBox::Yes | MessageBox::No) == MessageBox::Yes)
            DeleteFileSafe(file);
        break;
    }
}

// An empty structureFile in the result means that the service sent no structure; text then holds
// what it did send.
CompleteFrameList::Answer CompleteFrameList::fetch(const QString &folder)
{
    const CompleteFrameCatalogue::StructureAnswer answer = OrderEntryCFCatalogue(m_entry).FetchStructure(
        folder, m_entry.tr(u"INPUT_KBMSG01"_s) + u" (FrameList)"_s);
    return Answer{answer.text, answer.structureFile};
}

void CompleteFrameList::replaceStructure(const QString &from)
{
    CompleteFrameCatalogue::ReplaceStructure(from);
}

// The cause goes into the log only, while the operator sees a general message.
void CompleteFrameList::failed(const QString &what)
{
    WriteLog(kLog, u"Frame catalogue: "_s + what);
    MessageBox::show(MessageBox::Icon::None, QString(), m_entry.tr(u"INPUT_KBMSG09"_s), MessageBox::Ok);
}

void CompleteFrameList::buildTree(const QString &file)
{
    // Without a file both trees are emptied, so no frames of a catalogue that no longer exists can
    // be chosen.
    if (!QFile::exists(file)) {
        m_c.clearItems(kTree);
        m_c.clearItems(u"TreeView2"_s);
        return;
    }
    QString error;
    std::optional<QDomDocument> doc = readStructure(file, &error);
    if (!doc || FindNodeByName(*doc, kRoot).isNull()) {
        // only a file written behind the program's back gets here: the
        // tree keeps what it shows
        WriteLogAlways(kLog, u"The frame catalogue "_s + file + u" cannot be read: "_s + error);
        return;
    }
    // The document is stored before the nodes are made from it. Copies of QDom objects share their
    // content, so the tree's elements and the state refer to the same document.
    m_state.CFStructure = *doc;
    m_c.setVisible(kTree, false);
    QStringList codes;
    CatalogueNodes nodes = FrameNodes(m_state.CFStructure, m_entry.tr(u"INPUT_CFTREENODENAME"_s),
                                      m_entry.tr(u"INPUT_KBMSG07"_s), m_entry.tr(u"INPUT_KBMSG08"_s), &codes);
    // the list keeps itself sorted; equal codes stay twice
    std::stable_sort(codes.begin(), codes.end());
    // The codes were collected by FrameNodes while it built the tree, so both come from one
    // reading of the file.
    m_c.setItems(kQuick, codes);
    m_c.setTreeNodes(kTree, std::move(nodes));
    m_c.setVisible(kTree, true);
    m_c.clearItems(u"TreeView2"_s);
}

// Selects the first node that stands for the same DOM element, not merely for an equal one, so
// item has to come from the document the tree was built from. A null or unknown element leaves the
// selection unchanged.
void CompleteFrameList::SelectTreeNode(const QString &tree, const QDomElement &item)
{
    const CatalogueNodes &nodes = m_c.treeNodes(tree);
    for (qsizetype at = 0; at < nodes.size(); ++at) {
        if (!item.isNull() && nodes[at].element == item) {
            m_c.setIndex(tree, int(at));
            changed(tree);
            return;
        }
    }
}

// The main tree is handled by a direct call; for another tree the handler is found by name,
// "TreeView2" giving "TreeView2Change".
void CompleteFrameList::changed(const QString &tree)
{
    // a selection made here is a change of the tree, as the operator's is
    if (tree == kTree)
        m_entry.frame().TreeView1Change();
    else
        m_c.run(tree + u"Change"_s);
}

void CompleteFrameList::CBQuickSelectExit()
{
    const QString code = m_c.text(kQuick);
    if (code.isEmpty())
        return;
    const CatalogueNodes &nodes = m_c.treeNodes(kTree);
    int found = -1;
    for (qsizetype at = 0; at < nodes.size(); ++at) {
        const QDomElement &frame = nodes[at].element;
        // The loop goes on after a match, so when several nodes carry the code the last one is
        // selected. The whole code has to match, including case.
        if (!frame.isNull() && GetNodeText(FindNodeByName(frame, u"framecode"_s)) == code)
            found = int(at);
    }
    // An unknown code keeps the current selection and runs no change handling.
    if (found < 0)
        return;
    m_c.setIndex(kTree, found);
    changed(kTree);
}

// Fetches the catalogue regardless of its age. The fetch comes before any clearing, so an
// unreachable service leaves the cached tables and files as they are.
void CompleteFrameList::BitBtn1Click()
{
    const OrderEntryWaitStep wait(m_entry.context(), m_entry.tr(u"INPUT_KBMSG03"_s), m_entry.tr(u"INPUT_KBMSG04"_s));
    try {
        QDir().mkpath(CFCacheFolder());
        const ExtractionFolder folder(CFCacheFolder(), u"CFStructure-"_s);
        if (!folder.isValid())
            fail(u"no extraction folder: "_s + folder.errorString());
        m_entry.context().showWait(m_entry.tr(u"INPUT_KBMSG03"_s),
                                   m_entry.tr(u"INPUT_KBMSG05"_s) + u" (FrameList)"_s);
        const Answer answer = fetch(folder.path());
        if (!answer.structureFile.isEmpty()) {
            DbConnection *catalogue = m_entry.context().completeFrame;
            // Tested before the first clearing call, which needs the connection.
            if (!catalogue)
                fail(u"no complete-frame catalogue"_s);
            // the tables first: a failure there rolls back and leaves the
            // cached files as well
            CFCacheClearOptions tables;
            tables.lensData = true;
            ClearCFCache(tables, *catalogue);
            CFCacheClearOptions files;
            files.glazing = true;
            ClearCFCache(files, *catalogue);
            // Comes after both clearings, so the new structure is put in place last and is not
            // affected by them.
            replaceStructure(answer.structureFile);
        } else {
            const QString file = structureFile();
            // QSaveFile writes to a temporary file and swaps it in at commit, so a failed write
            // leaves the previous structure file whole. The size compared below includes the added
            // line end.
            QSaveFile out(file);
            QByteArray bytes = answer.text.toUtf8();
            bytes.append("\r\n");
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                fail(u"cannot write "_s + file + u": "_s + out.errorString());
        }
    } catch (const std::exception &error) {
        failed(QString::fromUtf8(error.what()));
        return;
    }
    // Reached only after a successful refresh; a failure has returned above, and the tree keeps
    // what it showed. The wait step is still active here, so one opened during the loading is
    // nested in it.
    LoadCFList();
}
