// Stored tracer records as the order row and the frame database hold them:
// every reader of a side, the box, DigiShape, drill holes and the side
// operations.
#include "DigiShape.h"
#include "DrillHoles.h"
#include "FuzzSupport.h"
#include "OmaBuilders.h"
#include "OmaSides.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray record = Fuzz::bytes(data, size);
    // Some readers below take the stored hex form and others the raw record, so both forms of the
    // same input are kept.
    const QByteArray storage = ScrambleToHex(record);
    const BoxSize box = GetTracerBoxing(storage);
    // The box is the one result checked here; the other calls only have to return without
    // crashing.
    if (!std::isfinite(box.width) || !std::isfinite(box.height))
        std::abort();
    ReadOutlineBlocks(record);
    ResampleTracerRecord(record, 1024);
    for (char side : {'R', 'L'}) {
        DecodeTracerSide(storage, side, 1001);
        MirrorShapeSide(storage, side);
        TracerSideToAscii(record, 360, side);
        TracerSideToShapeRecords(record, 360, side);
        // The last argument is true for the left side only.
        TracerSideToDigiShape(storage, side, 360, side == 'L');
        DropTraceSide(record, side);
        ShapeTable table(1201);
        // This reader gets plain hex, not the scrambled form; the cut at 20000 bytes limits the
        // text to 40000 digits.
        HexAsciiSideToShapeRecords(QString::fromLatin1(record.left(20000).toHex()), table, side);
    }
    DrillHoleTable right {};
    DrillHoleTable left {};
    // Both parsers are handed the same two tables, which are not cleared in between.
    ParseDrillRecords(record, right, left);
    ParseDrillRecordsRaw(record, right, left);
    GetOmaField(record, "DBL", 0);
    GetOmaField(record, "TRCFMT", 2);
    DropEmptyTraceSides(record);
    FindEmptyTraceSide(record);
    ShapeTable table(1001);
    AsciiTraceToShapeRecords(record, table);
    return 0;
}
