#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one QCoreApplication for the process (the
// SQL drivers and the text codecs need it), a scratch folder that lives as
// long as the process, and the input as bytes.
namespace Fuzz {

void init(int *argc, char ***argv);

// A folder of this process, empty at start; removed when the process ends.
QString scratchFolder();

// The input written to a file in the scratch folder; the file's path.
QString writeInput(const QString &name, const uint8_t *data, size_t size);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz
