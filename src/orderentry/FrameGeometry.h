#pragma once

#include <QList>
#include <QString>

// The frame of an order placed in millimetres: the box of each lens, the
// wearer's pupil, the geometric centre of each blank, the rim outline from
// the current shape, the blank each lens needs around its geometric centre
// and the frame curves of the record.
//
// Frame coordinates: the origin is the middle of the bridge, X grows to the
// right of the unmirrored drawing, Y upward; the right lens lies at positive
// X. The fitting height counts from the lower box edge.

struct FramePoint
{
    double x = 0;
    double y = 0;
};

// What one side brings in: whether it is in use, its monocular PD and
// fitting height (mm) and the decentration of its lens (dx toward the bridge).
struct FrameSideInput
{
    bool inUse = false;
    double pd = 0;
    double height = 0;
    double dx = 0;
    double dy = 0;
};

struct FrameGeometryInput
{
    QString shape128;  // box width, box height, bridge, then 128 radii, 4 digits each in 1/100 mm
    QString omaRecord; // the tracer record in storage form (hex pairs)
    double A = 0;      // box width
    double B = 0;      // box height
    double bridge = 0;
    FrameSideInput right, left;
    bool elliptical = false; // the blanks may be elliptical (vertical half-axis 5 mm shorter)
};

enum class OutlineSource { None, Record, Radius128 };

// An outline point as an offset from its side's box centre (mm), kept apart
// so that the drawing rounds both terms on their own.
struct OutlineOffset
{
    double dx = 0;
    double dy = 0;
};

struct FrameSideGeometry
{
    bool recordData = false; // the record has usable radii for this side
    OutlineSource source = OutlineSource::None;
    FramePoint boxCentre, pupil, geoCentre;
    QList<OutlineOffset> outline;
    double neededRadius = 0;  // the largest value of an outline point
    FramePoint keptOffset;    // the offset from the geometric centre of the point that gave it
    // The figure the blank needs around the geometric centre: a circle of
    // radius figureA, or an ellipse with half-axes figureA and figureB.
    bool hasFigure = false;
    bool ellipse = false;
    double figureA = 0;
    double figureB = 0;
    QString dmText = QStringLiteral("  0.00"); // the needed diameter as the field shows it
    double curve = 0;         // frame curve of the record

    FramePoint outlinePoint(int i) const
    {
        return {boxCentre.x + outline[i].dx, boxCentre.y + outline[i].dy};
    }
};

struct FrameGeometry
{
    FrameSideGeometry right, left;
};

// Places both sides. The record gives the outline of each side that it
// holds radii for; the 128-radius text serves a side in use without them
// (mirrored for the left). A malformed record or text gives fewer points,
// never a failure.
FrameGeometry ComputeFrameGeometry(const FrameGeometryInput &input);

// Reading the record alone: the outline offsets per side (relative to the
// box centre, the record's own orientation), whether a side has data, and
// the frame curves. At most 255 lines are read.
struct FrameRecordSides
{
    bool rightData = false, leftData = false;
    QList<OutlineOffset> right, left;
    double rightCurve = 0, leftCurve = 0;
};
FrameRecordSides ReadFrameRecord(const QString &storage);

// The 128 outline points of the radius text, for the right side; a short or
// empty text gives radius 0 where it has no digits.
QList<OutlineOffset> Read128Outline(const QString &shape128, bool mirrored);
