#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Byte placement shared by the two Nidek records.
namespace NidekSeries {

enum class Order { HighFirst, LowFirst };

// The low 16 bits of value at offset.
void put16(QByteArray &record, int offset, std::int64_t value, Order order);
// Value 0 as two bytes at offset, then value i - value i-1 for i = 1 to
// size-1 as one byte each (the low 8 bits).
void putSeries(QByteArray &record, int offset, const std::vector<std::int32_t> &series, Order order);

} // namespace NidekSeries
