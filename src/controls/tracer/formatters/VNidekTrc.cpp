/*
 * Fills a zeroed record with the header, one shape series and the circumferences, each at its
 * fixed offset. Without any side present the series is all zeros, but the record keeps its length.
 */
#include "VNidekTrc.h"

#include "FormatterNumbers.h"
#include "NidekHeader.h"
#include "NidekSeries.h"

using namespace FormatterNumbers;
using namespace NidekSeries;

VNidekTrc::VNidekTrc(TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual Nidek tracer ...")
{
}

int VNidekTrc::Build()
{
    Message(51, "Building Nidek data...");
    const TraceShape &s = *shape;
    const int n = usableCount(s.radiusCount);
    const NidekHeader header(s);
    QByteArray record(Length, '\0');
    record[0] = traceKind(s);
    record[1] = 1;
    record[2] = char(header.tiltSum & 0xFF);
    record[3] = char(header.frontCurve & 0xFF);
    put16(record, 4, header.widthPlusBridge, Order::HighFirst);
    std::vector<std::int32_t> series(Points, 0);
    if (rightPresent(s))
        series = resample(s.rightRadii, n, Points, false);
    else if (leftPresent(s))
        series = mirror(resample(s.leftRadii, n, Points, false));
    // The series takes bytes 6 to 1006, clear of the circumferences at 1012. Points must stay at
    // 1000 for these offsets to hold.
    putSeries(record, 6, series, Order::HighFirst);
    put16(record, 1012, cutDecimal(s.circRight, 2), Order::HighFirst);
    put16(record, 1014, cutDecimal(s.circLeft, 2), Order::HighFirst);
    setOutput(record);
    return 0;
}
