#pragma once

#include "FrameGeometry.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class TIniFile;

// The scale of the frame drawing in pixels per millimetre: the zoom, or the
// real size on a screen of that diagonal (inches) and resolution. A screen
// value of 0 or less gives the zoom.
double FrameDrawingScale(bool realSize, double zoom, double screenInches, double pixelsX, double pixelsY);
// The same with the screen values of the INI file (section MAIN).
double FrameDrawingScale(bool realSize, double zoom, const TIniFile *ini);

// Integer rounding of the drawing: halves go to the even neighbour; values
// far outside any screen are held at its ends.
int DrawingRound(double value);

// Frame millimetres to pixels of a drawing of size W x H: the middle of the
// drawing is the middle of the bridge; the mirrored drawing shows the right
// lens in the left half. Each term is rounded by itself, as the drill-hole
// editing by mouse maps its points too.
class FramePixelMap
{
public:
    FramePixelMap(QSize size, double scale, bool mirrored)
        : m_w(size.width())
        , m_h(size.height())
        , m_s(scale)
        , m_g(mirrored ? -1.0 : 1.0)
    {
    }

    int across(double mm) const { return DrawingRound(mm * m_s * m_g); }
    int up(double mm) const { return DrawingRound(mm * m_s); }
    int length(double mm) const { return DrawingRound(mm * m_s); }
    int middleX() const { return m_w / 2; }
    int middleY() const { return m_h / 2; }

    QPoint boxCentre(const FrameSideGeometry &side) const
    {
        return {middleX() + across(side.boxCentre.x), middleY()};
    }
    // Pupil and geometric centre: from the lower box edge up by the height.
    QPoint pupil(const FrameSideGeometry &side, double B, double height) const
    {
        return {middleX() + across(side.pupil.x), middleY() + up(B / 2) - up(height)};
    }
    QPoint geoCentre(const FrameSideGeometry &side, double B, double height, double dy) const
    {
        return {middleX() + across(side.geoCentre.x), middleY() + up(B / 2) - up(height + dy)};
    }
    QPoint outlinePoint(const FrameSideGeometry &side, int i) const
    {
        const QPoint box = boxCentre(side);
        return {box.x() + across(side.outline[i].dx), box.y() - up(side.outline[i].dy)};
    }

private:
    int m_w, m_h;
    double m_s, m_g;
};

// The switches of the drawing (section MAIN, on when the text is "JA").
struct FrameDrawingSwitches
{
    bool centreLines = true;
    bool geoCentres = false;
    bool boxing = false;
    bool boxingCentreLines = false;

    static FrameDrawingSwitches Read(const TIniFile *ini);
};

struct FrameDrawingSide
{
    FrameSideInput input;   // in use, PD, height, dx, dy
    QString orderedDiameter; // the diameter box's text ("65", "opt", "")
};

struct FrameDrawingInput
{
    QSize size{400, 300};
    double scale = 46.0 / 12.0;
    bool mirrored = false;
    bool empty = false; // no shape: the white page with its dotted cross
    double A = 0, B = 0;
    bool elliptical = false;
    FrameDrawingSide right, left;
    FrameDrawingSwitches switches;
    // The drill holes and lens marks, drawn after the ordered blanks and
    // before the boxes' centre lines; none when empty.
    std::function<void(QPainter &, const FramePixelMap &)> marks;
};

// The frame page's drawing: centre lines, side letters, outlines, pupil
// crosses, geometric centres, boxes, the needed and the ordered blanks and
// the boxes' centre lines, in this order, on white.
QImage DrawFramePage(const FrameDrawingInput &input, const FrameGeometry &geometry);
