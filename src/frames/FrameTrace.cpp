/*
 * Takes a finished trace from the tracer and stores it as a frame. TraceEvent() receives the
 * events, and event 9 starts shapeReceived(), which fetches the shape and the OMA record, checks
 * them, derives the box sizes and asks for the frame data. The answer decides whether the result
 * goes to the database, to an OMA file or to both. Messages, logging, translation and questions
 * run through the hooks, while the traced data stays in members that writeOmaFile() reads later.
 */
#include "FrameTrace.h"

#include "Helpers.h"
#include "IoError.h"
#include "OmaExports.h"
#include "OmaNormalize.h"
#include "ShapeStorage.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

QString boxText(double mm)
{
    return CommaToPoint(FloatToStrFixed(mm, 6, 2));
}

} // namespace

// The text starts with three fields of four characters in hundredths of a millimetre: "5000" means
// 50 mm. If width or height reads as 0, both are measured from the 128 radii instead; the bridge
// cannot be derived from one outline and stays as read.
FrameBox FrameBoxOfShape128(const QString &shape)
{
    FrameBox box;
    box.a = boxText(StrToIntSafe(shape.mid(0, 4).trimmed()) / 100.0);
    box.b = boxText(StrToIntSafe(shape.mid(4, 4).trimmed()) / 100.0);
    box.steg = boxText(StrToIntSafe(shape.mid(8, 4).trimmed()) / 100.0);
    if (StrToFloatSafe(box.a) == 0.0 || StrToFloatSafe(box.b) == 0.0) {
        double maxX = 0, maxY = 0, minX = 9999.0, minY = 9999.0;
        for (int i = 0; i < 128; ++i) {
            const double r = StrToIntSafe(shape.mid(12 + 4 * i, 4).trimmed()) / 100.0;
            const double angle = i * 2 * std::numbers::pi / 128;
            const double x = std::cos(angle) * r, y = std::sin(angle) * r;
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
        }
        // Adds the reach on both sides of the origin, which presumes that the origin lies inside
        // the outline. With all radii at 2500, x runs from -25 to 25 and the width is 50 mm.
        box.a = boxText(std::abs(maxX) + std::abs(minX));
        box.b = boxText(std::abs(maxY) + std::abs(minY));
    }
    return box;
}

// Accepts hex digits in whole pairs, with line breaks ignored: "0D0A" passes, while "0D0", an
// empty text and "<stopped>" do not.
bool IsStorageFormText(const QString &text)
{
    int digits = 0;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            continue;
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
        ++digits;
    }
    return digits > 0 && digits % 2 == 0;
}

// "Alpha" and "12" give "Alpha 12.OMA". Separators, colons, ".." and control characters are
// refused, so the result is a plain file name inside the chosen folder. The blank is trimmed when
// one of the two parts is empty.
std::optional<QString> FrameOmaFileName(const QString &frameName, const QString &model)
{
    const QString name = (frameName + u' ' + model).trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u"..") || name.contains(u':'))
        return std::nullopt;
    for (QChar c : name) {
        if (c.unicode() < 32)
            return std::nullopt;
    }
    return name + u".OMA"_s;
}

FrameTrace::FrameTrace(TracerControl &tracer, FrameStore &store, Hooks hooks)
    : m_tracer(tracer)
    , m_store(store)
    , m_hooks(std::move(hooks))
{
}

void FrameTrace::TraceEvent(int eventNo, const QString &eventText)
{
    // Every event is shown, cut to 255 characters; the number 9 alone leads to further work.
    m_hooks.memo((eventText + u" ( "_s + QString::number(eventNo) + u" ) "_s).left(255));
    if (eventNo == 9)
        shapeReceived();
}

void FrameTrace::shapeReceived()
{
    const TracerData shape = m_tracer.GetData(0);
    const TracerData record = m_tracer.GetData(100);
    ShapeData = shape.ok ? shape.text : QString();
    ShapeDataOMA = record.ok ? record.text : QString();
    m_hooks.log(u"OMA Tracerdata 0   :"_s + ShapeData);
    m_hooks.log(u"OMA Tracerdata 100 :"_s + ShapeDataOMA);
    const QString caption = m_hooks.tr(u"INPUT_ERR20"_s);
    // Tested before the format check, which also fails on an empty text and would report a stopped
    // session instead.
    if (ShapeDataOMA.isEmpty() && record.ok) {
        m_hooks.message(caption, m_hooks.tr(u"INPUT_ERR34"_s) + u" : leere OMA Daten"_s);
        return;
    }
    // a failed session gives a plain text instead of a record; so does a failed call
    if (!record.ok || !IsStorageFormText(ShapeDataOMA) || !shape.ok) {
        if (!record.ok || !shape.ok)
            m_hooks.log(u"GetData failed: "_s + record.errorMessage + shape.errorMessage);
        // Clears both texts so that no half of a failed trace remains in the members.
        ShapeData.clear();
        ShapeDataOMA.clear();
        m_hooks.message(caption, m_hooks.tr(u"INPUT_ERR34"_s) + u" : OMA meldet <stopped>"_s);
        return;
    }
    // writeOmaFile() unscrambles this member again, so it has to hold the storage form and not the
    // raw record.
    ShapeDataOMA = QString::fromLatin1(NormalizeTracerRecord(UnscrambleHex(ShapeDataOMA.toLatin1())));
    const FrameBox box = FrameBoxOfShape128(ShapeData);
    Boxing_A = box.a;
    Boxing_B = box.b;
    Steg = box.steg;

    const std::optional<FrameDataAnswer> answer = m_hooks.askFrameData();
    if (!answer || answer->Fassungsname.isEmpty()) {
        m_hooks.message(m_hooks.tr(u"FRAMEDB_MSG03"_s), m_hooks.tr(u"FRAMEDB_MSG04"_s));
        return;
    }
    // The two targets are independent: one may fail while the other succeeds, and then both the
    // problem list and the success message appear. If neither target was chosen, a message of its
    // own says so.
    bool stored = false;
    QStringList problems;
    if (answer->toDatabase) {
        FrameItem item;
        item.framename = answer->Fassungsname;
        item.framemodel = answer->Fassungsmodell;
        item.size = answer->Groesse;
        item.comment = answer->Fassungskommentar;
        item.framematerial = answer->FrameMaterial;
        item.binaries = ShapeDataOMA;
        item.shape128 = ShapeData;
        item.boxingA = Boxing_A;
        item.boxingB = Boxing_B;
        item.steg = Steg;
        // The hook returns the right side first; swapping the pair would store the holes on the
        // wrong lenses.
        std::tie(item.right, item.left) = m_hooks.drillHoles();
        if (m_store.append(item)) {
            stored = true;
            // append() changes the file but not the loaded tree, so the new frame needs a reload
            // to become visible.
            m_hooks.reload();
        } else {
            m_hooks.log(m_store.lastError());
            problems.append(m_hooks.tr(u"FRAMEDB_MSG10"_s));
        }
    }
    if (answer->toOmaFile) {
        QString reason;
        if (writeOmaFile(*answer, reason))
            stored = true;
        else
            problems.append(reason);
    }
    if (!problems.isEmpty())
        m_hooks.message(m_hooks.tr(u"FRAMEDB_MSG05"_s), problems.join(u'\n'));
    if (stored)
        m_hooks.message(m_hooks.tr(u"FRAMEDB_MSG01"_s), m_hooks.tr(u"FRAMEDB_MSG02"_s));
    else if (problems.isEmpty())
        m_hooks.message(m_hooks.tr(u"FRAMEDB_MSG05"_s), m_hooks.tr(u"FRAMEDB_MSG11"_s));
}

// On failure reason holds the translated text for the user, and shapeReceived() adds it to its
// list of problems. The folder must already exist; it is not created here.
bool FrameTrace::writeOmaFile(const FrameDataAnswer &answer, QString &reason) const
{
    if (answer.OMAPath.trimmed().isEmpty() || !QFileInfo(answer.OMAPath).isDir()) {
        reason = m_hooks.tr(u"FRAMEDB_MSG12"_s);
        return false;
    }
    const std::optional<QString> name = FrameOmaFileName(answer.Fassungsname, answer.Fassungsmodell);
    if (!name) {
        reason = m_hooks.tr(u"FRAMEDB_MSG13"_s);
        return false;
    }
    // The drill table passed here is empty; the holes from the hook go into the database item
    // only.
    const FrameDbOma oma =
        BuildFrameDbOma(UnscrambleHex(ShapeDataOMA.toLatin1()), u"ZK4 Connect"_s, answer.Fassungsname,
                        answer.FrameMaterial, answer.Groesse, StrToFloatSafe(Steg), DrillHoleTable{});
    const QString path = QDir(answer.OMAPath).filePath(*name);
    try {
        AppendWideTextLine(path, QString::fromLatin1(oma.text));
    } catch (const IoError &error) {
        // The technical cause goes to the log, while the user sees a translated text with the
        // path.
        m_hooks.log(QString::fromUtf8(error.what()));
        reason = m_hooks.tr(u"FRAMEDB_MSG14"_s) + u' ' + path;
        return false;
    }
    return true;
}
