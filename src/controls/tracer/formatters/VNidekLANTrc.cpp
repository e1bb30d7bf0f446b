/*
 * Fills a zeroed record with the header, series A, circumferences and bridge, then series B. With
 * only one side traced, both series come from that side, A as traced and B mirrored, so neither is
 * left at zero.
 */
#include "VNidekLANTrc.h"

#include "FormatterNumbers.h"
#include "NidekHeader.h"
#include "NidekSeries.h"

using namespace FormatterNumbers;
using namespace NidekSeries;

VNidekLANTrc::VNidekLANTrc(TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual Nidek LAN tracer ...")
{
}

int VNidekLANTrc::Build()
{
    Message(51, "Building Nidek LAN data...");
    const TraceShape &s = *shape;
    const int n = usableCount(s.radiusCount);
    const NidekHeader header(s);
    // Bytes that no later line writes stay zero, such as 1007 to 1011 between series A and the
    // circumferences.
    QByteArray record(Length, '\0');
    record[0] = traceKind(s);
    record[1] = 1;
    record[2] = char(header.tiltSum & 0xFF);
    record[3] = char(header.frontCurve & 0xFF);
    put16(record, 4, header.widthPlusBridge, Order::LowFirst);

    std::vector<std::int32_t> a(Points, 0), b(Points, 0);
    if (rightPresent(s))
        a = resample(s.rightRadii, n, Points, false);
    else if (leftPresent(s))
        a = resample(s.leftRadii, n, Points, false);
    if (leftPresent(s))
        b = mirror(resample(s.leftRadii, n, Points, false));
    else if (rightPresent(s))
        b = mirror(resample(s.rightRadii, n, Points, false));
    putSeries(record, 6, a, Order::LowFirst);
    put16(record, 1012, cutDecimal(s.circRight, 2), Order::LowFirst);
    put16(record, 1014, cutDecimal(s.circLeft, 2), Order::LowFirst);
    put16(record, 1030, cutDecimal(s.dbl, 2), Order::LowFirst);
    // Two start bytes and 999 steps take 1001 bytes, so series B ends at byte 2070, inside the
    // 2072 of the record.
    putSeries(record, 1070, b, Order::LowFirst);
    setOutput(record);
    return 0;
}
