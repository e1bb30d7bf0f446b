// The calculation control's DigiShape properties (R_DigiShape, L_DigiShape):
// the shape text into the side's table of 1001 points and its box.
#include "CalcShapes.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    calcandtrace::CalcSideShape shape;
    QString error;
    const bool read = calcandtrace::ReadDigiShapeText(text, shape, &error);
    if (shape.table.size() != calcandtrace::CalcShapeSize || (!read && (shape.ok || error.isEmpty())))
        std::abort();
    calcandtrace::PolarShapeBoxing(shape.table);
    calcandtrace::HasShapePoint(shape.table);
    return 0;
}
