/*
 * Turns the shape held by a tracer driver into the text of a requested format, and maps format
 * numbers to the kind of importer that reads them. exportShape fetches the shape first, answers
 * formats 0, 1 and 102 itself and hands the others to a formatter, which takes the shape, builds
 * its output and gives it back for scrambling. Failures come back as text, not as a code.
 */
#include "DataExchange.h"

#include "Cp1252.h"
#include "ShapeStorage.h"
#include "V1024.h"
#include "VNidekLANTrc.h"
#include "VNidekTrc.h"
#include "VOma.h"
#include "VPhiMO1.h"
#include "VWeco.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace qintra {

namespace {

// Hundredths of a millimetre, cut toward zero; a value that is no number
// gives 0 and one beyond 32 bits is held at the end.
int hundredths(float mm)
{
    // Scaling in double cannot overflow for a float. 27.625 gives 2762; infinity counts as no
    // number and gives 0, not the limit. The limits are tested before the cast because converting
    // an out-of-range double to int is undefined.
    const double v = std::trunc(double(mm) * 100.0);
    if (!std::isfinite(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

std::unique_ptr<VirtualTracer> makeFormatter(int format, TracerControlEvents *control)
{
    switch (format) {
    case 10: case 20: case 52: return std::make_unique<VNidekTrc>(control);
    case 12: return std::make_unique<VNidekLANTrc>(control);
    case 35: return std::make_unique<VPhiMO1>(control);
    case 50: return std::make_unique<VWeco>(control);
    case 100: return std::make_unique<VOma>(VOma::Spline1000, control);
    case 101: return std::make_unique<VOma>(VOma::Spline800, control);
    case 106: return std::make_unique<VOma>(VOma::Traced, control);
    case 1024: return std::make_unique<V1024>(control);
    default: return {};
    }
}

void dump(const TracerSettings &files, const char *name, const QByteArray &bytes)
{
    // a dump that cannot be written is left out; the result stays
    QFile file(files.dataFile(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

QByteArray shape128Text(const TraceShape &shape)
{
    char field[16];
    QByteArray text;
    text.reserve(12 + 4 * TraceShape::Slots128);
    // Each value is padded with zeros to four digits, so 52.75 becomes 5275 and 8.5 becomes 0850.
    for (const float v : {shape.hboxRight, shape.vboxRight, shape.dbl}) {
        std::snprintf(field, sizeof field, "%04d", hundredths(v));
        text += field;
    }
    for (int k = 0; k < TraceShape::Slots128; ++k) {
        std::snprintf(field, sizeof field, "%4d", int(shape.right128[k]));
        text += field;
    }
    return text;
}

QByteArray exportShape(TRACER &driver, int format, TracerControlEvents &control, int debugLevel,
    const TracerSettings &files)
{
    auto failed = [&](int code) {
        const QByteArray text = "Tracefunction stopped with error " + QByteArray::number(code) + "!";
        control.LogAndFire(-998, Cp1252::decode(text));
        return text;
    };
    // value-initialised: the record starts zeroed
    const auto shape = std::make_unique<TraceShape>();
    // Runs for every format, even 1 and 102, which do not use the shape: a driver that reports an
    // error here gets no further.
    if (const int code = driver.GetShape(shape.get()); code != 0)
        return failed(code);
    switch (format) {
    case 0:
        return shape128Text(*shape);
    case 1: {
        // A driver without a Buffer gives length 0 and so an empty record; the clamp keeps the
        // copy inside the buffer.
        const int length = driver.Buffer ? std::clamp(driver.BufferLength, 0, int(TRACER::BufferSize)) : 0;
        return ScrambleToHex(QByteArray(reinterpret_cast<const char *>(driver.Buffer.get()), length));
    }
    case 102:
        control.LogAndFire(99, QStringLiteral("Generating test data."));
        return "This is test data.";
    default:
        break;
    }
    const std::unique_ptr<VirtualTracer> formatter = makeFormatter(format, &control);
    if (!formatter) {
        control.LogAndFire(-2, QStringLiteral("Unsupported output type."));
        return failed(-2);
    }
    if (format == 35)
        formatter->TracerTyp = driver.TracerTyp;
    // The formatter gets a plain pointer. shape is declared before formatter and therefore
    // outlives it.
    formatter->SetShape(shape.get());
    if (const int code = formatter->Build(); code != 0)
        return failed(code);
    // the formatter's Buffer may have grown past 50,000 bytes for a large
    // record: its length is taken as it is
    const QByteArray output = formatter->output();
    if ((format == 100 || format == 101 || format == 106) && debugLevel > 0)
        dump(files, "QintraOUT.bin", output);
    if (format == 1024 && debugLevel > 3)
        dump(files, "Qintra1024.csv", output);
    // Format 101 leaves as built, while the other formatter outputs are turned into scrambled hex.
    return format == 101 ? output : ScrambleToHex(output);
}

ImportKind importKind(int format)
{
    // Import and export numbers differ: 12, 35, 106 and 1024 can be exported but not imported, and
    // 102 is imported as OMA although its export is only a test text.
    switch (format) {
    case 10: case 20: case 52:
        return ImportKind::Nidek;
    case 50:
        return ImportKind::Weco;
    case 21: case 31: case 33: case 36: case 37: case 38: case 39: case 43: case 44: case 51: case 53:
    case 60: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 80: case 100: case 101:
    case 102:
        return ImportKind::Oma;
    default:
        return ImportKind::Unsupported;
    }
}

} // namespace qintra
