// Profile files: reading what another program wrote, and writing names and
// values from outside into it.
#include "FuzzSupport.h"
#include "IoError.h"
#include "TIniFile.h"

#include <QList>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input up to the first NUL is the file; behind it come a section
    // name, a key and a value (NUL separated) that are written and read back.
    const QByteArray all = Fuzz::bytes(data, size);
    const QList<QByteArray> parts = all.split('\0');
    const QByteArray file = parts.value(0);
    const QString path = Fuzz::writeInput(QStringLiteral("FUZZ.INI"), reinterpret_cast<const uint8_t *>(file.data()),
        size_t(file.size()));
    TIniFile ini(path);
    ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Config"), QString());
    ini.ReadInteger(QStringLiteral("MAIN"), QStringLiteral("Debug"), 0);
    const QString section = QString::fromUtf8(parts.value(1));
    const QString key = QString::fromUtf8(parts.value(2));
    const QString value = QString::fromUtf8(parts.value(3));
    if (parts.size() < 4 || key.trimmed().isEmpty() || section.trimmed().isEmpty())
        return 0;
    try {
        const QString before = ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Debug"), QStringLiteral("?"));
        ini.WriteString(section, key, value);
        // a write of another section or key never changes MAIN/Debug (names
        // with the file's own markup in them are left to the reader's rules)
        const auto plain = [](QString name) {
            name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return name.trimmed();
        };
        const bool markup = section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
            || plain(section).startsWith(QLatin1Char('[')) || plain(key).startsWith(QLatin1Char('['))
            || plain(key).startsWith(QLatin1Char(';'));
        if (!markup
            && (plain(section).compare(QStringLiteral("MAIN"), Qt::CaseInsensitive) != 0
                || plain(key).compare(QStringLiteral("Debug"), Qt::CaseInsensitive) != 0)) {
            if (ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("Debug"), QStringLiteral("?")) != before)
                std::abort();
        }
        ini.ReadString(section, key, QString());
        ini.DeleteKey(section, key);
    } catch (const IoError &) {
    }
    return 0;
}
