// The texts of the update check and the software update: the information
// line UPDATE.TXT (offered release date, the updater's flags), the name of
// the offered catalogue (the INFO_SF6 answer or a line of the update
// server's listing) and the supplier's banner answer. The first byte picks
// the text.
#include "CatalogueArchiveName.h"
#include "FuzzSupport.h"
#include "Helpers.h"
#include "IoError.h"
#include "Paths.h"
#include "UpdateBanners.h"
#include "UpdateHelpers.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const QString path = Fuzz::writeInput(QStringLiteral("UPDATE.TXT"), data + 1, size - 1);
        try {
            const QString line = ReadFirstLine(path);
            DateFromDisplayText(line.left(10));
            (void)line.mid(10, 1);
        } catch (const IoError &) {
        }
        break;
    }
    case 1: {
        CatalogueInfo info;
        if (ParseCatalogueName(text.trimmed(), QStringLiteral("NORVA"), &info))
            DateFromDisplayText(info.validFrom);
        FormatCatalogueDate(text);
        DateFromCompactText(text);
        break;
    }
    case 2: {
        QString refused;
        const QString name = ArchiveNameFromListing(text.split(QLatin1Char('\n')), &refused);
        // a name that is no bare file name refuses the listing
        if (!name.isEmpty() && !IsBareFileName(name))
            std::abort();
        break;
    }
    default: {
        const QString folder = QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("banners"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        UpdateBanners banners;
        QStringList problems;
        banners.load(text, folder, &problems);
        if (banners.DisplayCount() > UpdateBanners::MaxBanners)
            std::abort();
        // nothing is written outside the banners' folder
        for (const TDisplayList &banner : banners.DisplayList()) {
            if (!QDir::cleanPath(banner.Filename).startsWith(folder + QLatin1Char('/')))
                std::abort();
        }
        QByteArray bytes;
        DecodeBase64Strictly(text, &bytes);
        break;
    }
    }
    return 0;
}
