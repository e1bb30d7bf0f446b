#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

// OMA texts for receivers outside the program, made from a stored record
// (plain text). The binary sides become ASCII TRCFMT=1 sides with R= lines of
// ten values (eight in the frame file), internal labels are dropped and
// header lines put in front; every line ends with CR LF, no framing bytes.

// For the post-processing of a sent order document: ANS=TRC, JOB=12345678,
// OMAV=03.06 and DO= in place of the record's ANS and JOB lines.
QByteArray BuildOmaExport(const QByteArray &record);

// The tracer data of an order: REQ=FIL, DEV=TRC, JOB=?; the record's DBL is
// replaced by the given one (appended when the record has none).
QByteArray BuildOmaUpload(const QByteArray &record, double dbl);
// The same with the frame name in the FRAM line, or in an FNAM line in front
// when the record has no FRAM line.
QByteArray BuildOmaUploadNamed(const QByteArray &record, const QString &frameName, double dbl);

// The edger's frame file: REQ=FIL, JOB=000000, the sides, the drill holes as
// DRILLE lines, the right side's circumference, DBL, ZTILT and FCRV.
QByteArray BuildOmaFrameFile(const QByteArray &record, double dbl, const DrillHoleTable &holes);

struct FrameDbOma
{
    QByteArray text;
    double fed = 0.0; // effective diameter, mm
};

// The .OMA file of a frame in the frame database: maker, frame name, eye
// size, effective diameter, frame type (and edge type) in front.
FrameDbOma BuildFrameDbOma(const QByteArray &record, const QString &maker, const QString &frameName,
    const QString &material, const QString &eyeSize, double dbl, const DrillHoleTable &holes);
