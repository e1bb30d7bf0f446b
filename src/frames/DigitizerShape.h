#pragma once

#include "ShapeTypes.h"

#include <QPoint>
#include <QString>

#include <array>

// An outline drawn with the mouse (or a tablet acting as the mouse), caught
// point by point in fixed tables so that the capture allocates nothing
// while the button is held.
class DigitizerCapture
{
public:
    static constexpr int MaxPoints = 5000;
    using Points = std::array<QPoint, MaxPoints + 1>; // a point (0, 0) ends the outline

    // Forgets the outline: no point, no last position.
    void reset();
    // A stroke begins and replaces the outline drawn before.
    void press();
    // The pointer is at (x, y): a new point when a stroke is on, the pointer
    // left the pixel of the last point and the table has room. True when a
    // point was added.
    bool move(int x, int y);
    void release();

    bool isDrawing() const { return m_drawing; }
    int count() const { return m_count; }
    const Points &points() const { return m_points; }
    int lastX() const { return m_lastX; }
    int lastY() const { return m_lastY; }

private:
    Points m_points{};
    int m_count = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_drawing = false;
};

// What the operator entered beside the drawing.
struct DigitizerInput
{
    double boxWidth = 0;  // mm
    double boxHeight = 0; // mm
    double bridge = 0;    // mm
    bool drawnRight = false;    // the right side was drawn (else the left)
    bool cartesian = true;      // interpolation between the drawn points along the chord, else along the radius
};

// The outline taken over: 360 radii per side at whole degrees (entries 0
// to 359 of 1001, the rest empty), in mm about the box centre.
struct DigitizedShape
{
    enum class Refusal { None, ZeroBox, TooFewPoints, NoExtent };
    Refusal refusal = Refusal::None;
    ShapeTable Shape_R;
    ShapeTable Shape_L;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// The box of the outline in pixels: over the points from the second one up
// to the end mark.
struct PixelBox
{
    int minX = 999999, minY = 999999, maxX = 0, maxY = 0;
    int width() const { return maxX - minX; }
    int height() const { return maxY - minY; }
    QPoint centre() const { return {minX + width() / 2, minY + height() / 2}; }
};
PixelBox DigitizerPixelBox(const DigitizerCapture::Points &points);

// The drawn points about the centre in polar form (radius in pixels, angle
// 0 to 360 degrees, y upwards), sorted by angle; `mirrored` measures x the
// other way. A point on the centre has no angle and is left out. Returns
// the number of entries written.
int DigitizerPolarList(const DigitizerCapture &capture, QPoint centre, bool mirrored,
                       std::array<TShapeRecord, DigitizerCapture::MaxPoints> &list);

// The radius at the whole degree `angle` from a sorted polar list of n
// entries: between the two entries that enclose it (the last pair that
// does), or between the last and the first entry where none does.
double DigitizerRadiusAt(const std::array<TShapeRecord, DigitizerCapture::MaxPoints> &list, int n, int angle,
                         bool cartesian);

// The take-over: refuses a box value that is not a positive number, fewer
// than 36 points, and an outline of no width or height; else the drawn
// side as drawn and the other side mirrored, scaled to the box.
DigitizedShape DigitizeOutline(const DigitizerCapture &capture, const DigitizerInput &input);

// The PD and fitting-height presets written into the four edits when a box
// value is left (right PD, left PD, right height, left height). Without
// `noPdAuto` both PDs become box width / 2 + bridge / 2 and both heights box
// height / 2; with it each edit that reads 0 becomes "0.00".
std::array<QString, 4> DigitizerPresets(double boxWidth, double boxHeight, double bridge, bool noPdAuto,
                                        const std::array<QString, 4> &current);
