#pragma once

#include "ShapeTypes.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <span>

// The frame of an imported pair: box texts, the stored shape and the drill
// holes of a tracer record, built from the document's pair/frame element.

// Points of one side given in the document, in a table of fixed size.
constexpr int kMaxExplicitPoints = 1000;
using ExplicitPointTable = std::array<TShapeRecord, kMaxExplicitPoints>;
using RadiusTable = std::array<TShapeRecord, 360>;

struct ImportedFrame
{
    QString boxWidth; // numbers as texts, "." as decimal mark
    QString boxHeight;
    QString bridge;
    QString material; // the frame/material text
    QString shapeText; // stored shape (storage form), empty for none
    // Holes of an OMA3.02 record (x and x1 negated), zero when none.
    DrillHoleTable right {};
    DrillHoleTable left {};
    // Findings (points beyond the table, a record that could not be read).
    QStringList notes;
};

// Reads the box values of the frame element and turns its shape into the
// stored shape: tracer data of format NIDEK (a raw trace in hex digits),
// OMA3.02 (an OMA text in hex digits, with its drill records), any other
// format kept as its text, or explicit points per side, which replace any
// tracer data. shapeText may hold a shape set before (a complete frame);
// it stays when the frame has no shape.
void BuildImportedShape(const QDomElement &frame, ImportedFrame &result);
// The same, with the search for the shape's tracer data answered by the
// caller (FindNodeByName(shape, "tracerData") as the item's reader already
// knows it): otherwise that search walks every point of an explicit shape.
using FindByName = std::function<QDomElement(const QDomElement &below, const QString &name)>;
void BuildImportedShape(const QDomElement &frame, ImportedFrame &result, const FindByName &findTracerData);

// The 360 radii at whole degrees of a contour given by points sorted by
// ascending angle (degrees, radii in mm): each radius lies where the ray at
// that angle crosses the segment between the two points that enclose it
// (the segment from the last point to the first closes the contour).
// Entry i is (radius, i). No points give 360 radii of 0. A ray that runs
// along its segment takes the point interpolated by angle, so no infinity
// or NaN comes out.
void ExplicitPointsToRadii(std::span<const TShapeRecord> points, RadiusTable &radii);

// The OMA3.02 text of a document's hex digits: the bytes that the digit
// pairs give, with a CR put before every LF that does not follow one.
QByteArray Oma302Text(const QString &hexDigits);
