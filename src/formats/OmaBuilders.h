#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

#include <span>

// Answer records built from point tables, and the parsers that turn other
// shape sources into stored records.
//
// An answer record: FS "ANS=001", JOB="?", STATUS=0, [FRAM=], a TRCFMT=3 block
// per side with binary-differential data, the two ZFMT blocks, DBL, ZTILT,
// FCRV, CIRC, HBOX, VBOX, RS, CRC=00000, GS; every line ended by CR.

struct OmaBuildResult
{
    QByteArray record; // plain, not in storage form
    double boxWidth = 0.0;
    double boxHeight = 0.0;
};

// The tables hold their points at equal angle steps from 0 in ascending order;
// a side whose first radius is 0 (or that has no points) is left out. The box
// is taken over the points of both sides.
OmaBuildResult BuildOmaRecord(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left);
OmaBuildResult BuildOmaRecordDbl(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left, double dbl);
OmaBuildResult BuildOmaRecordFram(
    std::span<const TShapeRecord> right, std::span<const TShapeRecord> left, const QString &frameName);

// One side of n points at equal steps; the left side is its mirror image.
// The box is that of the right side.
OmaBuildResult BuildOmaRecordFull(std::span<const TShapeRecord> right, double frameCurveRight, double frameCurveLeft,
    double tiltRight, double tiltLeft, double dbl);

// A NIDEK binary trace (frame curve, first radius, 1000 differences and the
// two circumferences) as an answer record of both sides. Empty when the trace
// is too short to hold its fields.
QByteArray NidekBinaryToOma(const QByteArray &trace, double boxWidth, double boxHeight);

// The OMA block of a b2bRezod order file (side R or B, ASCII radii, optional
// angles, DBL, ZTILT, FCRV) as a stored record in storage form: 1000 points,
// the left side mirrored. Empty when no side R or B with points is found.
QByteArray ParseTracerBlock(const QByteArray &text);

struct ParsedTracerRecord
{
    QByteArray storage; // stored record in storage form
    double boxWidth = 0.0;
    double boxHeight = 0.0;
    double dbl = 0.0;
};

// A shape-file record (TRCFMT 1 or 2) as a stored record of 1000 points per
// side, a missing side mirrored. Other formats are kept as they came (CR LF
// made CR), with a box of 0. Empty storage when neither side has points.
ParsedTracerRecord ParseTracerRecord(const QByteArray &record);

struct DecodedSide
{
    ShapeTable table;
    int count = 0; // count of the last TRCFMT line
    int points = 0; // entries filled
};

// The points of one side of a stored record (storage form) in a table of the
// given capacity, unused entries -1.
DecodedSide DecodeTracerSide(const QByteArray &storage, char side, std::size_t capacity = 1201);

// A stored record (storage form) whose side S is that of the input and whose
// other side is its mirror image. A record without side S comes back as it is.
QByteArray MirrorShapeSide(const QByteArray &storage, char side);
