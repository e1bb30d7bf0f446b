// Shape files of other systems: the first byte picks the reader, the rest is
// the file (an OMA record, a job file, a dBASE shape table beside a fixed
// header table, a SQLite order file); every job listed is then built.
#include "FuzzSupport.h"
#include "IoError.h"
#include "ShapeFileImport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

namespace {

// Checks that the reader kept within the job capacity and returned one display line per job, then
// builds each job from the key cut out of its line. IoError is caught inside the loop, so one
// refused job does not keep the later ones from being built.
void buildAll(const ShapeJobList &list)
{
    if (list.jobs.size() > std::size_t(ShapeJobCapacity) || qsizetype(list.jobs.size()) != list.lines.size())
        std::abort();
    for (const QString &line : list.lines) {
        try {
            ShapeFromJob(list, ShapeJobKey(line));
        } catch (const IoError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray file = Fuzz::bytes(data + 1, size - 1);
    try {
        switch (data[0] % 4) {
        case 0: {
            const ShapeFileResult r = ImportOmaShapeText(file, QStringLiteral("input.oma"));
            // Reached only when the import did not throw: refusing a record is fine, accepting it
            // without any shape text is not.
            if (r.ShapeDataOMA.isEmpty())
                std::abort();
            break;
        }
        case 1:
            buildAll(ReadShapeJobFile(Fuzz::writeInput(QStringLiteral("input.dat"), data + 1, size - 1)));
            break;
        case 2: {
            const QString folder = Fuzz::scratchFolder();
            Fuzz::writeInput(QStringLiteral("order_shape.dbf"), data + 1, size - 1);
            // a header table of one order A1
            static const QByteArray header = [] {
                // Byte 8 holds the header length, 32 + 3 * 32 + 1 = 129, and byte 10 the record
                // length, 1 + 10 + 10 + 8 = 29. Adding or resizing a field changes both and the
                // row below.
                QByteArray h(32, '\0');
                h[0] = 0x03;
                h[4] = 1;
                h[8] = char(32 + 3 * 32 + 1);
                h[10] = char(1 + 10 + 10 + 8);
                for (const auto &[name, width, type] :
                    { std::tuple("ORDNUMB", 10, 'C'), std::tuple("REFERENCE", 10, 'C'), std::tuple("ENTRYDATE", 8, 'D') }) {
                    QByteArray f(32, '\0');
                    f.replace(0, int(qstrlen(name)), name);
                    f[11] = type;
                    f[16] = char(width);
                    h += f;
                }
                h += '\r';
                // The row must fill exactly 29 bytes: a blank deletion mark, "A1" and "ref" each
                // padded to 10, and 8 date digits.
                h += " A1        ref       20240101";
                h += '\x1a';
                return h;
            }();
            QFile out(QDir(folder).filePath(QStringLiteral("order_header.dbf")));
            if (out.open(QIODevice::WriteOnly))
                out.write(header);
            // Closing flushes the table to disk before the reader opens the folder.
            out.close();
            buildAll(ReadDbfShapeJobs(folder));
            break;
        }
        default:
            buildAll(ReadSqliteShapeJobs(Fuzz::writeInput(QStringLiteral("input.db3"), data + 1, size - 1)));
            break;
        }
    } catch (const IoError &) {
    }
    return 0;
}
