/*
 * Collects the points of one press-drag-release stroke and, on a separate call, turns them into a
 * record held in the TracerBinary property. The capture area's callbacks fill m_points, which the
 * area shares by pointer. A press or ClearDrawing zeroes the three boxing properties, so they have
 * to be set after the stroke and before CreateTracerBinary.
 */
#include "TQVScreenShapeControl.h"

#include "MemoLog.h"
#include "MessageBox.h"
#include "ShapeCapture.h"

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

constexpr DispId BoxingA = 228;
constexpr DispId BoxingB = 229;
constexpr DispId BoxingDBL = 230;
constexpr DispId TracerBinary = 233;

} // namespace

TQVScreenShapeControl::TQVScreenShapeControl(const ClassInfo &info) : ITQVScreenShapeStored(info)
{
    CaptureArea *area = form()->image();
    // The area keeps the address of the member, so m_points is changed in place and must stay
    // alive while the area uses it.
    area->points = &m_points;
    area->pressed = [this](QPoint) { mouseDown(); };
    area->moved = [this](QPoint at) { mouseMove(at); };
    area->released = [this] { mouseUp(); };
}

void TQVScreenShapeControl::log(const QString &text)
{
    AddTimestampedMemoLine(text, form()->memo());
}

void TQVScreenShapeControl::mouseDown()
{
    log(u"Mouse down Event."_s);
    m_drawing = true;
    m_last = QPoint(0, 0);
    m_points.clear();
    storeQuietly(BoxingA, 0.0);
    storeQuietly(BoxingB, 0.0);
    storeQuietly(BoxingDBL, 0.0);
}

void TQVScreenShapeControl::mouseMove(QPoint at)
{
    if (!m_drawing)
        return;
    // Drops jitter: after (100,100), a move to (101,101) is skipped but (102,100) is kept, as one
    // axis moving 2 pixels is enough.
    if (std::abs(at.x() - m_last.x()) < 2 && std::abs(at.y() - m_last.y()) < 2)
        return;
    if (m_points.size() >= CaptureMaxPoints)
        return; // the list is full: further points are ignored
    m_points.push_back(at);
    m_last = at;
    if (m_points.size() > 1) {
        form()->image()->update();
        // The quality display follows the point count up to 720; a longer stroke leaves it there.
        if (m_points.size() <= 720)
            form()->quality()->setValue(int(m_points.size()));
    }
}

void TQVScreenShapeControl::mouseUp()
{
    log(u"Mouse up Event."_s);
    m_drawing = false;
    m_last = QPoint(0, 0);
}

HRESULT TQVScreenShapeControl::impl_ClearDrawing()
{
    m_last = QPoint(0, 0);
    m_points.clear();
    form()->image()->update();
    storeQuietly(BoxingA, 0.0);
    storeQuietly(BoxingB, 0.0);
    storeQuietly(BoxingDBL, 0.0);
    return S_OK;
}

HRESULT TQVScreenShapeControl::impl_CreateTracerBinary()
{
    log(u"CreateTracerBinary : Start..."_s);
    // Emptied first, so a refused capture cannot leave the record of an earlier stroke behind.
    storeQuietly(TracerBinary, QString());
    const CaptureResult r = CaptureToRecord(m_points, form()->rightSelected(), stored<double>(BoxingA),
                                            stored<double>(BoxingB), stored<double>(BoxingDBL),
                                            [this](const QString &line) { log(line); });
    switch (r.outcome) {
    case CaptureResult::Outcome::BoxingMissing:
        MessageBox::show(MessageBox::Icon::Critical, u"Fehler"_s, u"Boxing und Stegbreite benötigt !"_s);
        break;
    case CaptureResult::Outcome::TooFewPoints:
        MessageBox::show(MessageBox::Icon::Information, u"Hinweis"_s,
                         u"Zu wenige Punkte verfügbar für ein zufriedenstellendes Ergebnis. Bitte Fassung ggf. "
                         "langsamer abtasten."_s);
        break;
    case CaptureResult::Outcome::Done:
        storeQuietly(TracerBinary, r.record);
        // The capture's A and B replace the stored inputs, so a repeated call starts from these
        // values; BoxingDBL stays as entered.
        storeQuietly(BoxingA, r.boxingA);
        storeQuietly(BoxingB, r.boxingB);
        break;
    }
    log(u"CreateTracerBinary : Done."_s);
    // S_OK is returned for refused captures too; only the message box and the emptied TracerBinary
    // show the difference.
    return S_OK;
}

} // namespace calcandtrace
