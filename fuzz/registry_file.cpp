// The component layer's registry file: what the reader takes, the writer
// writes so that it reads back the same, through a change of the file on
// disk as well; what it refuses is never written.
#include "FuzzSupport.h"
#include "RegistryFile.h"

#include <QFile>

#include <cstdlib>

namespace {

bool same(const com::RegistryData &a, const com::RegistryData &b)
{
    if (a.keys().size() != b.keys().size())
        return false;
    for (qsizetype i = 0; i < a.keys().size(); ++i) {
        if (a.keys()[i].path != b.keys()[i].path || a.keys()[i].values != b.keys()[i].values)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeInput(QStringLiteral("com-registry.ini"), data, size);
    const com::RegistryFile file(path);
    com::RegistryData read;
    QString error;
    if (com::FAILED(file.read(&read, &error))) {
        if (error.isEmpty())
            std::abort();
        // a refused file stays as it is
        file.update([](com::RegistryData &d) { d.ensureKey(QStringLiteral("CLSID\\{X}")); }, &error);
        QFile again(path);
        if (!again.open(QIODevice::ReadOnly) || again.readAll() != Fuzz::bytes(data, size))
            std::abort();
        return 0;
    }
    if (!read.check().isEmpty())
        std::abort();
    com::RegistryData back;
    if (!back.parse(read.serialize(), &error) || !same(read, back) || back.serialize() != read.serialize())
        std::abort();
    if (com::FAILED(file.update([](com::RegistryData &d) { d.setDefault(QStringLiteral("CLSID\\{X}"), QStringLiteral("x")); },
            &error)))
        std::abort();
    com::RegistryData written;
    if (com::FAILED(file.read(&written, &error)))
        std::abort();
    read.setDefault(QStringLiteral("CLSID\\{X}"), QStringLiteral("x"));
    if (!same(read, written))
        std::abort();
    return 0;
}
