/*
 * Takes catalogue archive names apart for display and picks one such name out of a server listing.
 * Both rest on the same split at "-", whose count of more than four guards the access to the
 * parts. The display table is a later step that overwrites code and name in a CatalogueInfo
 * already filled.
 */
#include "CatalogueArchiveName.h"

#include "Helpers.h"
#include "InstallSettings.h"
#include "Paths.h"
#include "UpdateHelpers.h"

using namespace Qt::StringLiterals;

namespace {

QStringList nameParts(const QString &name)
{
    return SplitWideByte(name, u"-"_s);
}

} // namespace

bool IsCatalogueName(const QString &name)
{
    return nameParts(name).size() > 4;
}

QString FormatCatalogueDate(const QString &yyyymmdd)
{
    // a text in another form is no date: never cut into pieces
    const QDate date = DateFromCompactText(yyyymmdd.left(8));
    return date.isValid() ? DisplayDate(date) : QString();
}

bool ParseCatalogueName(const QString &name, const QString &configName, CatalogueInfo *info)
{
    const QStringList parts = nameParts(name);
    if (parts.size() <= 4)
        return false;
    // "ABC-1-2-DE-20240315.ZIP" gives code "ABC", country "DE" and the date 15.03.2024.
    info->version = u"6.10.3"_s;
    info->validFrom = FormatCatalogueDate(parts[4].left(8));
    info->country = parts[3];
    info->code = parts[0];
    info->name = configName;
    return true;
}

QString ArchiveNameFromListing(const QStringList &lines, QString *refused)
{
    QString archive;
    for (const QString &line : lines) {
        if (!line.contains(u".ZIP"_s))
            continue;
        const QString afterSemicolon = line.mid(LastDelimiterPos(u";"_s, line), 255).trimmed();
        const QString word = afterSemicolon.mid(LastDelimiterPos(u" "_s, afterSemicolon));
        if (!IsCatalogueName(word))
            continue;
        // A refusal ends the search at once, even when an earlier line has already given a usable
        // name.
        if (!IsBareFileName(word)) {
            if (refused)
                *refused = word;
            return QString();
        }
        archive = word;
    }
    return archive;
}

void ApplyCatalogueDisplayTable(const QString &subConfigName, CatalogueInfo *info)
{
    const QString forSubConfig = InstallSettings::value(u"CatalogueDisplaySubConfig"_s);
    if (forSubConfig.isEmpty() || forSubConfig != subConfigName)
        return;
    for (int row = 1; row <= 4; ++row) {
        const QStringList fields = SplitString(InstallSettings::value(u"CatalogueDisplay%1"_s.arg(row)), u";"_s);
        // The first matching row ends the search, so a replaced code is not looked up again: with
        // the rows "A;B;x" and "B;C;y", code A becomes B, not C.
        if (fields.size() >= 3 && !fields[0].isEmpty() && fields[0] == info->code) {
            info->code = fields[1];
            info->name = fields[2];
            return;
        }
    }
}
