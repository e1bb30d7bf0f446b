/*
 * Drives the steps from a cached frame catalogue to the columns of an order row. LoadCFList parses
 * the structure file into the frame tree; TreeView1Change then brings the chosen frame's
 * configuration and picture up to date and builds its offers, and TreeView2Change records one
 * offer. BTContinueCFClick turns the two chosen elements into the public result fields, which
 * orderColumns maps to column names for WriteCompleteFrameColumns. LensCode has to be set before a
 * frame is chosen, because the offers are tested against it at that moment. Failed downloads and
 * stock queries end as log entries or messages, and the dialog goes on with what is on disk.
 */
#include "MakeCF.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DataHelpers.h"
#include "ExtractionFolder.h"
#include "Helpers.h"
#include "Init.h"
#include "OmaNormalize.h"
#include "TIniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Age limit in days for a cached frame configuration; the picture has no age check of its own and
// is dropped together with the configuration.
constexpr int kConfigurationDays = 30;

// Reads a named node's text below the element; callers treat an empty result as "not given".
QString text(const QDomElement &element, const QString &name)
{
    return GetNodeText(FindNodeByName(element, name));
}

} // namespace

MakeCF::MakeCF(CompleteFrameCatalogue catalogue, Hooks hooks)
    : m_catalogue(std::move(catalogue))
    , m_hooks(std::move(hooks))
{
}

// Without a tell hook the message is dropped, so the class also runs without a form.
void MakeCF::tell(const QString &message) const
{
    if (m_hooks.tell)
        m_hooks.tell(message);
}

// Of the results only CFSF6id is emptied, as that alone marks "nothing chosen"; the other fields
// keep their values until the next take-over. The picture is reset here because LoadCFList leaves
// it alone.
void MakeCF::FormShow()
{
    LoadCFList();
    CFSF6id.clear();
    picture = u"about:blank"_s;
}

void MakeCF::LoadCFList()
{
    // The hook is tested first because calling an empty std::function throws.
    const auto ask = [this] { return m_hooks.ask && m_hooks.ask(m_catalogue.tr(u"INPUT_MSG41"_s)); };
    QString error;
    if (m_catalogue.EnsureStructure(CompleteFrameCatalogue::DialogAges, ask,
                                    m_catalogue.tr(u"INPUT_KBMSG01"_s) + u" (FrameList)"_s, &error)
        == CompleteFrameCatalogue::Fetch::Failed)
        tell(m_catalogue.tr(u"INPUT_KBMSG09"_s));

    // Everything read from the former structure goes before the file is looked at, so a missing or
    // unreadable file leaves empty lists and no selection instead of stale nodes.
    frameNodes.clear();
    quickSelect.clear();
    labels.clear();
    offerNodes.clear();
    CFFrameNode = {};
    CFGlasingNode = {};
    continueEnabled = false;
    const QString file = CompleteFrameCatalogue::StructureFile();
    if (!QFile::exists(file))
        return;
    const std::optional<QDomDocument> doc = CompleteFrameCatalogue::ReadStructure(file, &error);
    if (!doc) {
        WriteLogAlways(m_catalogue.context().logTag, u"The frame catalogue cannot be read: "_s + error);
        return;
    }
    m_structure = *doc;
    frameNodes = CompleteFrameCatalogue::FrameTree(m_structure, m_catalogue.tr(u"INPUT_CFTREENODENAME"_s),
                                                   m_catalogue.tr(u"INPUT_KBMSG07"_s),
                                                   m_catalogue.tr(u"INPUT_KBMSG08"_s), &quickSelect);
    // QString compares by code unit, so the order is case-sensitive: "B" comes before "a".
    std::stable_sort(quickSelect.begin(), quickSelect.end());
}

void MakeCF::BitBtn1Click()
{
    try {
        const QString title = m_catalogue.tr(u"INPUT_KBMSG03"_s);
        // The wait step lives until the end of the try block, so it has ended before the error
        // message below or the reload after it.
        const CompleteFrameCatalogue::WaitStep wait(m_catalogue, title, m_catalogue.tr(u"INPUT_KBMSG02"_s));
        if (m_catalogue.context().showWait) {
            m_catalogue.context().showWait(title, m_catalogue.tr(u"INPUT_KBMSG04"_s));
            m_catalogue.context().showWait(title, m_catalogue.tr(u"INPUT_KBMSG05"_s) + u" (FrameList)"_s);
        }
        // The cache folder has to exist first, as the extraction folder is created inside it.
        QDir().mkpath(CompleteFrameCatalogue::CacheFolder());
        // Stays in scope until ReplaceStructure has taken over the file that FetchStructure hands
        // back.
        const ExtractionFolder folder(CompleteFrameCatalogue::CacheFolder(), u"CFStructure-"_s);
        if (!folder.isValid())
            throw std::runtime_error((u"no extraction folder: "_s + folder.errorString()).toStdString());
        const CompleteFrameCatalogue::StructureAnswer answer =
            m_catalogue.FetchStructure(folder.path(), title);
        if (!answer.structureFile.isEmpty()) {
            CompleteFrameCatalogue::ReplaceStructure(answer.structureFile);
        } else {
            // an answer without archive is kept as received, so that its
            // error shows in the tree
            QSaveFile out(CompleteFrameCatalogue::StructureFile());
            QByteArray bytes = answer.text.toUtf8();
            bytes.append("\r\n");
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                throw std::runtime_error((u"cannot write the structure: "_s + out.errorString()).toStdString());
        }
    } catch (const std::exception &error) {
        // The cause goes to the log and the operator sees a general message. Returning here skips
        // the reload, so the tree and the current selection stay as they were.
        WriteLogAlways(m_catalogue.context().logTag, u"Frame catalogue: "_s + QString::fromUtf8(error.what()));
        tell(m_catalogue.tr(u"INPUT_KBMSG09"_s));
        return;
    }
    LoadCFList();
}

// insert() overwrites the value under the same control name, so the labels of a newly chosen frame
// replace those of the last one name by name.
void MakeCF::frameLabels(const QDomElement &frame)
{
    for (const auto &[label, value] : CompleteFrameCatalogue::FrameLabels(frame, true))
        labels.insert(label, value);
}

// The order of the steps matters: an outdated configuration is deleted together with its picture
// first, so that the existence checks further down fetch both again. A heading or a position
// outside the list ends the call before any file or server is touched.
void MakeCF::TreeView1Change(int at)
{
    continueEnabled = false;
    const QDomElement frame = at >= 0 && at < frameNodes.size() ? frameNodes[at].element : QDomElement();
    if (frame.isNull()) {
        CFFrameNode = {};
        return;
    }
    CFFrameNode = frame;
    // The former offer belongs to another frame's configuration and must not be taken over with
    // this one.
    CFGlasingNode = {};
    const QString code = text(frame, u"framecode"_s);
    const QString configFile = CompleteFrameCatalogue::ConfigurationFile(code);
    const QString pictureFile = CompleteFrameCatalogue::PictureFile(frame);
    if (configFile.isEmpty())
        WriteLogAlways(m_catalogue.context().logTag, u"A frame code is not a plain file name; its configuration "
                                                     "is neither read nor stored."_s);

    // the age of the cached configuration and picture
    if (!configFile.isEmpty() && QFile::exists(configFile)) {
        const std::optional<QDomDocument> cached = m_catalogue.ReadConfiguration(configFile);
        // An unreadable configuration counts as outdated, so a damaged file is replaced on the
        // same selection.
        if (!cached || CompleteFrameCatalogue::ConfigurationOutdated(*cached, Clock::now(), kConfigurationDays)) {
            DeleteFileSafe(configFile);
            if (!pictureFile.isEmpty())
                DeleteFileSafe(pictureFile);
        }
    }
    if (!pictureFile.isEmpty() && !QFile::exists(pictureFile)) {
        QDir().mkpath(CompleteFrameCatalogue::CacheFolder());
        const CompleteFrameCatalogue::WaitStep wait(m_catalogue, m_catalogue.tr(u"INPUT_KBMSG01"_s) + u" (FramePic)"_s,
                                                    m_catalogue.tr(u"INPUT_KBMSG02"_s));
        // A failed download is only logged; the missing file then leads to the blank page below.
        const QString error = m_catalogue.Download(text(frame, u"pictureurl"_s), pictureFile);
        if (!error.isEmpty())
            WriteLog(m_catalogue.context().logTag, u"The frame's picture could not be fetched: "_s + error);
    }

    const TIniFile *ini = m_catalogue.context().ini;
    const int limit = ini ? ini->ReadInteger(u"MAIN"_s, u"CFLOWLIMIT"_s, 0) : 0;
    // A limit of 0, also the default without an ini file or entry, switches the stock query off
    // altogether.
    if (limit != 0) {
        int stock = 0;
        try {
            // If the query throws, stock stays 0, so a positive limit still brings the warning.
            // The comparison is strict: with a limit of 5, a stock of 5 is silent and 4 warns.
            stock = StrToIntSafe(m_catalogue.StockValue(code));
        } catch (const std::exception &error) {
            WriteLog(m_catalogue.context().logTag, u"GetFrameStockValue: "_s + QString::fromUtf8(error.what()));
        }
        if (stock < limit)
            tell(u"Bestand der gewählten Fassung kritisch."_s);
    }

    // The file is checked again because the download above may have failed.
    picture = !pictureFile.isEmpty() && QFile::exists(pictureFile) ? pictureFile : u"about:blank"_s;
    frameLabels(frame);

    // Reached with no file either on the first choice of a frame or after the age check deleted
    // it. The result of the fetch shows only in whether the file can be read next.
    if (!configFile.isEmpty() && !QFile::exists(configFile))
        m_catalogue.FetchConfiguration(code, configFile);
    const std::optional<QDomDocument> configuration =
        configFile.isEmpty() ? std::nullopt : m_catalogue.ReadConfiguration(configFile);
    if (!configuration) {
        // Without a configuration the offers of the frame chosen before must not stay on show.
        m_configuration = QDomDocument();
        offerNodes.clear();
        return;
    }
    m_configuration = *configuration;
    // Decides for each offer whether it fits the order. The data set is ensured before it is
    // searched for LensCode, so building the tree can itself cause fetches; an offer without an id
    // is turned down before that.
    offerNodes = CompleteFrameCatalogue::OfferTree(m_configuration, [this](const QDomElement &offer) {
        const QString id = text(offer, u"SF6id"_s);
        if (id.isEmpty())
            return false;
        m_catalogue.EnsureDataSet(id, text(offer, u"SF6URL"_s));
        return CompleteFrameCatalogue::IsBareName(id) && m_catalogue.DataSetHoldsLens(id, LensCode);
    });
}

// A heading or a position outside the list yields a null element, which clears the choice and
// disables the continue button in one go.
void MakeCF::TreeView2Change(int at)
{
    const QDomElement offer = at >= 0 && at < offerNodes.size() ? offerNodes[at].element : QDomElement();
    CFGlasingNode = offer;
    continueEnabled = !offer.isNull();
}

// A code can stand under several headings. Each match runs the full TreeView1Change, low-stock
// warning included, and the last one stays selected: matches at 4 and 9 return 9. TreeView1Change
// leaves frameNodes untouched, so the loop index stays valid. Without a match the current
// selection is kept.
int MakeCF::CBQuickSelectExit(const QString &code)
{
    if (code.isEmpty())
        return -1;
    int last = -1;
    for (qsizetype at = 0; at < frameNodes.size(); ++at) {
        const QDomElement frame = frameNodes[at].element;
        if (!frame.isNull() && text(frame, u"framecode"_s) == code) {
            last = int(at);
            TreeView1Change(last);
        }
    }
    return last;
}

// Asks for the stock regardless of the configured limit; a failed query is answered with a message
// of its own.
void MakeCF::BTFrameAvailClick()
{
    const QString code = text(CFFrameNode, u"framecode"_s);
    if (code.isEmpty())
        return;
    QString answer;
    try {
        answer = u"Verfügbar : "_s + m_catalogue.StockValue(code) + u" Stück"_s;
    } catch (const std::exception &error) {
        WriteLog(m_catalogue.context().logTag, u"GetFrameStockValue: "_s + QString::fromUtf8(error.what()));
        answer = u"Bestand der gewählten Fassung nicht abrufbar."_s;
    }
    tell(answer);
}

// Empties just the results that BTContinueCFClick fills under a condition. The others are assigned
// on every take-over, so a new field that is set only in some cases belongs in here.
void MakeCF::clearResults()
{
    DP_R = {};
    DP_L = {};
    ShapeDataOMA.clear();
    FrameMaterial.clear();
    Beveltype.clear();
}

// Both early returns come before the first assignment, so a refused offer leaves the earlier
// results unchanged as a set.
void MakeCF::BTContinueCFClick()
{
    const QDomElement offer = CFGlasingNode;
    const QString sf6Id = text(offer, u"SF6id"_s);
    if (offer.isNull() || sf6Id.isEmpty())
        return;
    if (!CompleteFrameCatalogue::IsBareName(sf6Id)) {
        WriteLogAlways(m_catalogue.context().logTag, u"The glazing offer names a data set that is not a plain file "
                                                     "name; it is not taken."_s);
        return;
    }
    m_catalogue.EnsureDataSet(sf6Id, text(offer, u"SF6URL"_s));
    CFFrameCode = text(offer, u"frameid"_s);
    CFGlasingCode = text(offer, u"id"_s);
    CFSF6id = sf6Id;
    clearResults();

    const QDomElement frame = CFFrameNode;
    const QDomElement shape = FindNodeByName(frame, u"shapedata"_s);
    if (!shape.isNull()) {
        // Without the HEXShape attribute the text is taken as it stands. With "true" it is hex
        // digits, decoded to bytes and normalised; with another value the shape stays empty.
        if (!shape.hasAttribute(u"HEXShape"_s))
            ShapeDataOMA = GetNodeText(shape);
        else if (shape.attribute(u"HEXShape"_s) == u"true")
            ShapeDataOMA = QString::fromLatin1(NormalizeTracerRecord(HexToBytes(GetNodeText(shape))));
    }
    BoxingA = StrToFloatSafe(text(frame, u"boxwidth"_s));
    BoxingB = StrToFloatSafe(text(frame, u"boxheight"_s));
    Stegbreite = StrToFloatSafe(text(frame, u"dbl"_s));

    const QDomElement holes = FindNodeByName(frame, u"DrillHoles"_s);
    int k = 0;
    // At most five holes fit the arrays. Further ones are ignored, and unused places keep the
    // zeros from clearResults.
    for (QDomElement hole = holes.firstChildElement(); !hole.isNull() && k < 5; hole = hole.nextSiblingElement(), ++k) {
        const auto value = [&](const QString &name) { return StrToFloatSafe(text(hole, name)); };
        DP_R[k] = {value(u"x"_s), value(u"y"_s), value(u"dm"_s), value(u"tox"_s), value(u"toy"_s)};
        // The left lens mirrors the right one, so only the horizontal values change sign: x 21.5
        // and tox 23 become -21.5 and -23, while y, dm and toy stay equal.
        DP_L[k] = {-value(u"x"_s), value(u"y"_s), value(u"dm"_s), -value(u"tox"_s), value(u"toy"_s)};
    }

    EdgingPosType = u"Auto"_s;
    EdgingPosTypeValue = u"0"_s;
    EdgingPolish = u"0"_s;
    // Zero unless the material is NYLOR, which sets both groove values further down.
    GrooveWidth = 0;
    GrooveDepth = 0;
    EdgingChamfer = m_catalogue.tr(u"INPUT_CB0301"_s);
    struct Preset
    {
        const char *material, *frameKey, *bevelKey;
    };
    // Maps the catalogue's material to the translation keys of frame material and bevel. The
    // comparison is exact and case-sensitive; a material not listed leaves both fields empty.
    static const Preset presets[] = {{"METAL", "INPUT_CB0102", "INPUT_CB0401"},
                                     {"DRILLED", "INPUT_CB0101", "INPUT_CB0402"},
                                     {"NYLOR", "INPUT_CB0103", "INPUT_CB0403"},
                                     {"PLASTIC", "INPUT_CB0105", "INPUT_CB0401"},
                                     {"OPTYL", "INPUT_CB0104", "INPUT_CB0401"}};
    const QString material = text(frame, u"framematerial"_s);
    for (const Preset &p : presets) {
        if (material == QLatin1StringView(p.material)) {
            FrameMaterial = m_catalogue.tr(QString::fromLatin1(p.frameKey));
            Beveltype = m_catalogue.tr(QString::fromLatin1(p.bevelKey));
        }
    }
    if (material == u"NYLOR") {
        const TIniFile *ini = m_catalogue.context().ini;
        // The fallback applies both without an ini file and without the entry, and passes through
        // the same text conversion as a configured value.
        GrooveWidth = StrToFloatSafe(ini ? ini->ReadString(u"MAIN"_s, u"GrooveWidth"_s, u"0.6"_s) : u"0.6"_s);
        GrooveDepth = StrToFloatSafe(ini ? ini->ReadString(u"MAIN"_s, u"GrooveDepth"_s, u"0.4"_s) : u"0.4"_s);
    }
    EdgingType = m_catalogue.tr(u"INPUT_CB0201"_s);
}

// Returns 16 single columns and 50 for the drill points (5 points, 2 sides, 5 values). Unused
// points are included as zeros, so they overwrite holes from an earlier frame in the order row.
QVariantMap MakeCF::orderColumns() const
{
    QVariantMap row{{u"SF6ID"_s, CFSF6id},
                    {u"KBFASSUNG"_s, CFFrameCode},
                    {u"KBNUMMER"_s, CFGlasingCode},
                    {u"TRACERBIN"_s, ShapeDataOMA},
                    {u"FRAMEMATERIAL"_s, FrameMaterial},
                    {u"EDGINGTYPE"_s, EdgingType},
                    {u"BEVELTYPE"_s, Beveltype},
                    {u"EDGINGPOSTYPE"_s, EdgingPosType},
                    {u"EDGINGPOSTYPEVALUE"_s, EdgingPosTypeValue},
                    {u"EDGINGPOLISH"_s, EdgingPolish},
                    {u"EDGINGCHAMFER"_s, EdgingChamfer},
                    {u"BOX_A"_s, BoxingA},
                    {u"BOX_B"_s, BoxingB},
                    {u"BOX_STEG"_s, Stegbreite},
                    {u"GROOVEWIDTH"_s, GrooveWidth},
                    {u"GROOVEDEPTH"_s, GrooveDepth}};
    for (int k = 0; k < 5; ++k) {
        for (const auto &[side, points] : {std::pair{u"R"_s, &DP_R}, std::pair{u"L"_s, &DP_L}}) {
            const DrillPoint &p = (*points)[k];
            // Points are numbered from 1 in the column names: k = 0 on the right side gives
            // "DP1_R_", and so "DP1_R_X" for the first value.
            const QString stem = u"DP%1_%2_"_s.arg(k + 1).arg(side);
            row.insert(stem + u"X"_s, p.X);
            row.insert(stem + u"Y"_s, p.Y);
            row.insert(stem + u"DM"_s, p.DM);
            row.insert(stem + u"X1"_s, p.X1);
            row.insert(stem + u"Y1"_s, p.Y1);
        }
    }
    return row;
}

// The map's keys become part of the statement text and only its values are bound, so each key must
// be a column name, and at least one is needed for a valid set list.
bool WriteCompleteFrameColumns(DbConnection &orders, int auftnr, const QVariantMap &columns)
{
    QStringList sets;
    QVariantList values;
    // Names and values are collected in the same pass, which keeps each placeholder matched to its
    // value; the order number is appended last for the where clause.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        sets.append(u"[%1] = ?"_s.arg(it.key()));
        values.append(it.value());
    }
    values.append(auftnr);
    // MySQL counts only changed rows as affected: whether the row is there
    // is asked apart
    QSqlQuery there = orders.exec(
        orders.sqlName(u"select count(*) from [AUFTRAEGE] where [AUFTNR] = ? and [ISDELETED] = 0"_s), {auftnr});
    // A row marked as deleted counts as gone, and nothing is written.
    if (!there.next() || there.value(0).toInt() == 0)
        return false;
    orders.exec(
        orders.sqlName(u"update [AUFTRAEGE] set "_s + sets.join(u", "_s) + u" where [AUFTNR] = ? and [ISDELETED] = 0"_s),
        values);
    return true;
}
