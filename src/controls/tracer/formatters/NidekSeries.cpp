/*
 * Writes numbers into a record that must already be long enough, as byte pairs or as a start value
 * followed by differences.
 */
#include "NidekSeries.h"

namespace NidekSeries {

void put16(QByteArray &record, int offset, std::int64_t value, Order order)
{
    const char low = char(value & 0xFF), high = char((value >> 8) & 0xFF);
    record[offset] = order == Order::HighFirst ? high : low;
    record[offset + 1] = order == Order::HighFirst ? low : high;
}

void putSeries(QByteArray &record, int offset, const std::vector<std::int32_t> &series, Order order)
{
    // The series must hold at least one value. Steps follow from offset + 2: 2500 then 2497 stores
    // 2500 and the byte 0xFD (-3).
    put16(record, offset, series[0], order);
    for (size_t i = 1; i < series.size(); ++i)
        record[offset + 1 + int(i)] = char((std::int64_t(series[i]) - series[i - 1]) & 0xFF);
}

} // namespace NidekSeries
