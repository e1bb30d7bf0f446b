#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Frame shapes taken over from files that other systems wrote: a stored
// shape record (.RAW), an OMA record (.OMA), a tracer maker's job file
// (.DAT), a lab program's dBASE order tables (.DBF) and another ordering
// program's SQLite order file (.DB3). Every file is outside input: sizes are
// bounded, and whatever cannot be read throws IoError with a message naming
// the file; no file is ever created or changed.

enum class ShapeFileKind
{
    Unknown,
    Raw,
    Oma,
    Dat,
    Dbf,
    Db3,
};

// The kind by the upper-cased extension of the file name.
ShapeFileKind ShapeFileKindOf(const QString &path);

// A shape taken from a file; an empty ShapeDataOMA when nothing was taken.
struct ShapeFileResult
{
    QString ShapeDataOMA; // stored record in storage form
    double BoxingA = 0, BoxingB = 0, Stegbreite = 0;
    bool HasHoles = false;
    DrillHoleTable R_Drillholes{}, L_Drillholes{};
    int OMA_FTyp = 0, OMA_ETyp = 0;
    double OMA_GWIDTH = 0, OMA_GDEPTH = 0;
};

// One job of a job, dBASE or SQLite file.
struct ShapeJob
{
    QString ShapeNr; // the key of the list line
    QString ShapeData; // radius string: 4 hex digits, then a signed byte per step
    QString ShapeType;
    double BoxingA = 0, BoxingB = 0, Stegbreite = 0;
    std::array<QString, 7> Fields;
};

struct ShapeJobList
{
    std::vector<ShapeJob> jobs;
    QStringList lines; // one list line per job
};

// At most this many jobs are listed; further ones are left out.
inline constexpr int ShapeJobCapacity = 100;
// Text files larger than this are refused.
inline constexpr qint64 ShapeFileMaxBytes = 1 << 20;
// Radius strings of more points than this are refused.
inline constexpr int ShapeJobMaxPoints = 1201;

// A stored shape record: its lines, each followed by CR LF, and the box
// measured on it.
ShapeFileResult ImportRawShapeFile(const QString &path);

// An OMA file: the stored record (1000 points per side), the box measured
// on the shape, the bridge, the drill holes as written, the frame and edge
// type and the groove. A text without any side that has points is refused.
ShapeFileResult ImportOmaShapeFile(const QString &path);
ShapeFileResult ImportOmaShapeText(const QByteArray &text, const QString &fileName);

// The job lines ("ORDCPYID...") of a job file.
ShapeJobList ReadShapeJobFile(const QString &path);
ShapeJobList ReadShapeJobText(const QString &text);

// order_shape.dbf and order_header.dbf of the folder (names matched without
// regard to case): one job per order number, the last shape row winning.
ShapeJobList ReadDbfShapeJobs(const QString &folder);

// The orders of the SQLite file's ClientOrder table, newest first, opened
// read-only: every NIDEK shape of tracerData and tracerDataOriginal a job.
ShapeJobList ReadSqliteShapeJobs(const QString &path);

// The key of a list line: its text up to the first "|", trimmed.
QString ShapeJobKey(const QString &listLine);

// The shape of the last job with that key as the stored record of both
// sides (1000 points each, the left side mirrored), the box measured on it.
// A radius string that is odd, not hex, gives a radius of 0 or less, or has
// more than ShapeJobMaxPoints points throws IoError; no job with the key
// gives an empty result.
ShapeFileResult ShapeFromJob(const ShapeJobList &list, const QString &key);
