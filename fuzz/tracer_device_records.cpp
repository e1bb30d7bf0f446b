// Device records as the tracer drivers keep them after a session: the input
// (less its first byte) placed into a driver's receive buffer, or taken as
// the hexadecimal text of an imported record, and the driver's shape decoded
// from it. The first byte picks the driver; its high bit the hex import.
#include "Fd80Trc.h"
#include "FuzzSupport.h"
#include "Gt1000.h"
#include "HuvitzExcelon.h"
#include "NidekTrc.h"
#include "TRACER.h"
#include "TraceShape.h"
#include "WecoTrc.h"
#include "X92Tracer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr int TracerTypes[] = {32, 34, 10, 20, 52, 14, 50, 41, 42, 90, 95, 97};

// The GT1000, FD80 and Huvitz factories take any type: each driver is made
// by its own factory.
std::unique_ptr<TRACER> driver(int type)
{
    switch (type) {
    case 32:
    case 34:
        return CreateX92Tracer(type);
    case 10:
    case 20:
    case 52:
    case 14:
        return CreateNidekTracer(type);
    case 50:
        return CreateWecoTracer(type);
    case 41:
    case 42:
        return CreateGt1000Tracer(type);
    case 90:
        return CreateFd80Tracer(type);
    default:
        return CreateHuvitzTracer(type);
    }
}

// The Huvitz driver keeps the last message's text in its buffer and its
// values in the data set, message by message (each from FS to GS).
void feedHuvitz(Huvitz_Excelon &huvitz, const QByteArray &record)
{
    constexpr int MaxMessages = 64;
    qsizetype pos = record.indexOf('\x1c');
    for (int n = 0; pos >= 0 && n < MaxMessages; ++n) {
        const qsizetype end = record.indexOf('\x1d', pos);
        try {
            huvitz.DataSet.feed(record.mid(pos, end < 0 ? -1 : end - pos + 1));
        } catch (int) {
        }
        if (end < 0)
            break;
        pos = record.indexOf('\x1c', end);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int type = TracerTypes[(data[0] & 0x7f) % std::size(TracerTypes)];
    const bool hexImport = (data[0] & 0x80) != 0;
    const QByteArray record = Fuzz::bytes(data + 1, size - 1);

    std::unique_ptr<TRACER> d = driver(type);
    if (!d)
        std::abort(); // every type of the table has its driver
    if (hexImport) {
        try {
            d->ImportTracerData(record);
        } catch (int) {
            return 0; // a text too long for the buffer is refused
        }
        if (d->BufferLength < 0 || d->BufferLength > TRACER::BufferSize)
            std::abort();
    } else {
        const int n = int(std::min<qsizetype>(record.size(), TRACER::BufferSize));
        std::memcpy(d->Buffer.get(), record.constData(), size_t(n));
        d->BufferLength = n;
        d->ShapeValid = true;
    }
    if (auto *huvitz = dynamic_cast<Huvitz_Excelon *>(d.get()))
        feedHuvitz(*huvitz, hexImport ? QByteArray(reinterpret_cast<const char *>(d->Buffer.get()), d->BufferLength)
                                      : record);

    auto shape = std::make_unique<TraceShape>();
    if (d->GetShape(shape.get()) == 0
        && (shape->radiusCount < 0 || shape->radiusCount > TraceShape::MaxPoints || shape->zCount < 0
            || shape->zCount > TraceShape::MaxPoints))
        std::abort();
    return 0;
}
