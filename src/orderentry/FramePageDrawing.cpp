/*
 * Works out how many pixels a millimetre takes, reads which layers are switched on, and paints the
 * frame page into an image of its own without needing a widget. DrawFramePage builds one
 * FramePixelMap from size, scale and mirroring and sends its layers' positions through it, so they
 * stay aligned. The layers are painted from the bottom up and later ones cover earlier ones, so
 * their order is part of the result. The functions here keep no state between calls; what they
 * need comes in as arguments.
 */
#include "FramePageDrawing.h"

#include "Helpers.h"
#include "TIniFile.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);

// Sets the pen only; the brush stays as it was, so a layer that fills shapes has to reset it
// itself.
void setPen(QPainter &p, const QColor &colour, Qt::PenStyle style)
{
    QPen pen(colour);
    pen.setWidth(1);
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
}

void centreLines(QPainter &p, QSize size)
{
    setPen(p, Black, Qt::DotLine);
    // Halved as whole numbers just as FramePixelMap does it, so the cross meets the map's middle
    // at odd sizes too: a width of 401 gives 200 in both.
    const int w = size.width(), h = size.height();
    p.drawLine(w / 2, 0, w / 2, h);
    p.drawLine(0, h / 2, w, h / 2);
}

void clear(QPainter &p, QSize size)
{
    p.fillRect(QRect(QPoint(0, 0), size), White);
}

// A side is drawn with its figures only where PD and height are set.
bool measured(const FrameSideInput &in)
{
    return in.pd != 0 && in.height != 0;
}

void ellipse(QPainter &p, QPoint centre, int rx, int ry)
{
    p.drawEllipse(centre, rx, ry);
}

// Holds references only, so it may not outlive the geometry and the input it was made from.
struct SideRef
{
    const FrameSideGeometry &geometry;
    const FrameDrawingSide &side;
};

} // namespace

int DrawingRound(double value)
{
    // Converting NaN or an infinity to int is undefined, so such values become 0. The limit keeps
    // the rest within the range of int. Under the default rounding mode 2.5 becomes 2 and 3.5
    // becomes 4.
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 1.0e7;
    return int(std::nearbyint(std::clamp(value, -limit, limit)));
}

double FrameDrawingScale(bool realSize, double zoom, double screenInches, double pixelsX, double pixelsY)
{
    if (!realSize || screenInches <= 0 || pixelsX <= 0 || pixelsY <= 0)
        return std::isfinite(zoom) ? zoom : 0.0;
    // The diagonal in millimetres and the side ratio give the width, from w² + (ratio * w)² = d².
    // For 17 inches at 1280 x 1024, d is 431.8, the ratio 0.8 and w about 337.2 mm, which makes
    // about 3.8 pixels per millimetre.
    const double d = screenInches * 25.4;
    const double ratio = pixelsY / pixelsX;
    const double w = std::sqrt(d * d / (ratio * ratio + 1));
    return pixelsX / w;
}

double FrameDrawingScale(bool realSize, double zoom, const TIniFile *ini)
{
    // The zeros are not used as a screen: with realSize false the other overload returns the zoom
    // at once.
    if (!realSize || !ini)
        return FrameDrawingScale(false, zoom, 0, 0, 0);
    const auto value = [ini](const QString &key, const QString &fallback) {
        return StrToFloatSafe(ini->ReadString(u"MAIN"_s, key, fallback));
    };
    return FrameDrawingScale(true, zoom, value(u"SCREEN"_s, u"17"_s), value(u"PIXELX"_s, u"1280"_s),
                             value(u"PIXELY"_s, u"1024"_s));
}

FrameDrawingSwitches FrameDrawingSwitches::Read(const TIniFile *ini)
{
    FrameDrawingSwitches s;
    // Without an INI file the defaults of the struct stand. They agree with the fallbacks below:
    // centre lines on, everything else off. The comparison is exact, so "ja" counts as off.
    if (!ini)
        return s;
    const auto on = [ini](const QString &key, const QString &fallback) {
        return ini->ReadString(u"MAIN"_s, key, fallback) == u"JA";
    };
    s.centreLines = on(u"SHOWCENTERLINES"_s, u"JA"_s);
    s.geoCentres = on(u"SHOWGEOCENTER"_s, u"NEIN"_s);
    s.boxing = on(u"SHOWBOXING"_s, u"NEIN"_s);
    s.boxingCentreLines = on(u"SHOWBOXING_CENTERLINES"_s, u"NEIN"_s);
    return s;
}

QImage DrawFramePage(const FrameDrawingInput &in, const FrameGeometry &geometry)
{
    // An empty or invalid size becomes one pixel, because QPainter cannot paint on a null image.
    const QSize size = in.size.isValid() && !in.size.isEmpty() ? in.size : QSize(1, 1);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    clear(p, size);
    // The cross appears here whatever the centre-line switch says, and the geometry is not looked
    // at.
    if (in.empty) {
        centreLines(p, size);
        return image;
    }
    const FramePixelMap map(size, in.scale, in.mirrored);
    const int w = size.width(), h = size.height();
    const SideRef sides[] = {{geometry.right, in.right}, {geometry.left, in.left}};

    // 2, 3: centre lines and side letters
    if (in.switches.centreLines)
        centreLines(p, size);
    setPen(p, Black, Qt::SolidLine);
    // letters need the fonts of a GUI application; the logic also runs
    // without one (command line, tests), where nothing is shown anyway
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = p.font();
        font.setPointSize(12);
        font.setBold(true);
        p.setFont(font);
        const auto letter = [&p](int x, int y, const QString &text) {
            p.drawText(QRect(x, y, 40, 40), Qt::AlignLeft | Qt::AlignTop, text);
        };
        letter(w - 20, h - 30, in.mirrored ? u"L"_s : u"R"_s);
        letter(20, h - 30, in.mirrored ? u"R"_s : u"L"_s);
    }

    // 4, 5: outlines, the record's in lime and open, the radius text's in black
    for (const OutlineSource source : {OutlineSource::Record, OutlineSource::Radius128}) {
        // The source is the outer loop so that a black outline of either side lies over the lime
        // ones.
        setPen(p, source == OutlineSource::Record ? Lime : Black, Qt::SolidLine);
        for (const SideRef &s : sides) {
            if (!s.side.input.inUse || s.geometry.source != source || s.geometry.outline.isEmpty())
                continue;
            QPoint from = map.outlinePoint(s.geometry, 0);
            if (s.geometry.outline.size() == 1)
                p.drawPoint(from);
            // Joins neighbouring points, so n points give n - 1 lines and the last is not led back
            // to the first. A single point never enters this loop, hence the dot above.
            for (int i = 1; i < s.geometry.outline.size(); ++i) {
                const QPoint to = map.outlinePoint(s.geometry, i);
                p.drawLine(from, to);
                from = to;
            }
        }
    }

    // 6: pupil crosses, 5 pixels at any scale
    setPen(p, Black, Qt::SolidLine);
    for (const SideRef &s : sides) {
        if (!s.side.input.inUse)
            continue;
        // The height counts from the lower box edge. With 300 pixels of height, scale 4, B 40 and
        // height 22 the row is 150 + 80 - 88 = 142, 8 pixels or 2 mm above the middle.
        const QPoint c = map.pupil(s.geometry, in.B, s.side.input.height);
        p.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
        p.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    }

    // 7: geometric centres
    if (in.switches.geoCentres) {
        setPen(p, Red, Qt::SolidLine);
        p.setBrush(White);
        for (const SideRef &s : sides) {
            if (s.side.input.inUse)
                p.drawEllipse(QRect(map.geoCentre(s.geometry, in.B, s.side.input.height, s.side.input.dy)
                                        - QPoint(2, 2),
                                    QSize(4, 4)));
        }
    }
    // Without this reset the boxes and blanks below would be filled white and hide the layers
    // under them.
    p.setBrush(Qt::NoBrush);

    // 8: boxes
    if (in.switches.boxing) {
        setPen(p, Red, Qt::DashDotDotLine);
        // Half extents, rounded once and used to both sides, keep the box symmetrical about its
        // centre: A 50 at scale 4 gives 100 pixels each way.
        const int ax = DrawingRound(in.A * in.scale / 2), by = DrawingRound(in.B * in.scale / 2);
        for (const SideRef &s : sides) {
            const QPoint c = map.boxCentre(s.geometry);
            const QPoint corners[] = {c + QPoint(-ax, -by), c + QPoint(ax, -by), c + QPoint(ax, by),
                                      c + QPoint(-ax, by)};
            p.drawPolygon(corners, 4);
        }
    }

    // 9: the needed blanks
    setPen(p, Black, Qt::DashDotDotLine);
    for (const SideRef &s : sides) {
        const FrameSideGeometry &g = s.geometry;
        if (!s.side.input.inUse || !g.hasFigure)
            continue;
        const QPoint c = map.geoCentre(g, in.B, s.side.input.height, s.side.input.dy);
        // The figures are used as radii, not diameters; a round blank takes figureA for both
        // directions.
        const int rx = map.length(g.figureA);
        ellipse(p, c, rx, g.ellipse ? map.length(g.figureB) : rx);
    }

    // 10: the ordered blanks
    setPen(p, Silver, Qt::DotLine);
    for (const SideRef &s : sides) {
        const QString &ordered = s.side.orderedDiameter;
        if (!s.side.input.inUse || ordered.isEmpty() || ordered == u"opt" || !measured(s.side.input))
            continue;
        // Only the first two characters count. "65" gives a radius of 32.5 mm, 130 pixels at scale
        // 4; an elliptical blank is 5 mm less in its vertical radius, so 27.5 mm or 110 pixels.
        const double d = StrToFloatSafe(ordered.left(2));
        const QPoint c = map.geoCentre(s.geometry, in.B, s.side.input.height, s.side.input.dy);
        const int rx = map.length(d / 2);
        ellipse(p, c, rx, in.elliptical ? map.length(d / 2 - 5) : rx);
    }

    // 11: drill holes and lens marks
    if (in.marks)
        in.marks(p, map);

    // 12: the boxes' centre lines, 1 mm beyond the box at each end
    if (in.switches.boxingCentreLines) {
        // Set anew because the marks callback works on the same painter and may leave another pen
        // behind.
        setPen(p, Red, Qt::DashDotDotLine);
        const int ax = DrawingRound((in.A + 2) * in.scale / 2), by = DrawingRound((in.B + 2) * in.scale / 2);
        for (const SideRef &s : sides) {
            if (!s.side.input.inUse)
                continue;
            const QPoint c = map.boxCentre(s.geometry);
            p.drawLine(c.x(), c.y() - by, c.x(), c.y() + by);
            p.drawLine(c.x() - ax, c.y(), c.x() + ax, c.y());
        }
    }
    return image;
}
