/*
 * Turns settings from the INI file into decisions for the main window: title and icon, geometry,
 * button states, list timers and which groups show. The functions keep no state between calls, and
 * just WriteWindowGeometry and ApplyCustomerGroupPresets write to the INI file. The kolbrant flag
 * that the presets and the start buttons take is the answer of IsKolbrantGroup. Because the
 * presets write BLOCKIMPORTEDLENS, that value must be read again after them.
 */
#include "MainWindowRules.h"

#include "InstallSettings.h"
#include "TIniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kMain = u"MAIN"_s;

QString mainValue(const TIniFile &ini, const QString &key, const QString &defaultValue)
{
    return ini.ReadString(kMain, key, defaultValue);
}

// Zero and negative values fall back to the default, so a bad entry cannot give a timer without a
// usable period: -5 for SEEKTIMER gives 1000.
int clampedInterval(int value, int defaultValue)
{
    return value > 0 ? value : defaultValue;
}

} // namespace

ProgramTitle ProgramTitleAndIcon(const TIniFile &ini, const QString &programDir)
{
    const QString subConfig = mainValue(ini, u"SubConfig"_s, QString());
    ProgramTitle result;
    QStringList icons;
    if (subConfig == u"YVQ"_s) {
        const QString brand = InstallSettings::value(u"YVQBrandWords"_s).trimmed();
        result.title = brand.isEmpty() ? BaseProgramTitle : brand + u' ' + BaseProgramTitle;
        icons.append(u"YVQicon.ico"_s);
    } else {
        result.title = BaseProgramTitle;
        icons.append(u"ZK4ConnectV2.ico"_s);
    }
    if (subConfig == u"DUVEMA"_s)
        icons.append(u"duvemaicon.ico"_s);
    else if (subConfig == u"KIRU"_s)
        icons.append(u"kiruicon.ico"_s);
    // There is no break, so the last file found wins: for "KIRU" kiruicon.ico replaces
    // ZK4ConnectV2.ico if it exists, else the general icon stays.
    for (const QString &icon : icons) {
        const QString path = QDir(programDir).filePath(icon);
        if (QFileInfo(path).isFile())
            result.iconFile = path;
    }
    return result;
}

WindowGeometry ReadWindowGeometry(const TIniFile &ini)
{
    WindowGeometry g;
    g.top = ini.ReadInteger(kMain, u"Top"_s, 5);
    g.height = ini.ReadInteger(kMain, u"Height"_s, 461);
    g.width = ini.ReadInteger(kMain, u"Width"_s, 772);
    g.left = ini.ReadInteger(kMain, u"Left"_s, 5);
    return g;
}

void WriteWindowGeometry(TIniFile &ini, const WindowGeometry &geometry)
{
    ini.WriteInteger(kMain, u"Top"_s, geometry.top);
    ini.WriteInteger(kMain, u"Width"_s, geometry.width);
    ini.WriteInteger(kMain, u"Left"_s, geometry.left);
    ini.WriteInteger(kMain, u"Height"_s, geometry.height);
}

QRect FitWindowGeometry(const WindowGeometry &geometry, const QRect &available, const QSize &minimum)
{
    // Without a known screen area there is nothing to clamp against, so only the minimum size is
    // enforced.
    if (available.isEmpty())
        return QRect(geometry.left, geometry.top, std::max(geometry.width, minimum.width()),
                     std::max(geometry.height, minimum.height()));
    // std::clamp needs its upper bound not below the lower one. A minimum of 1024 on an area 800
    // wide therefore gives an upper bound of 1024, and the minimum wins.
    const int maxWidth = std::max(minimum.width(), available.width());
    const int maxHeight = std::max(minimum.height(), available.height());
    const int width = std::clamp(geometry.width, minimum.width(), maxWidth);
    const int height = std::clamp(geometry.height, minimum.height(), maxHeight);
    // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919 a window 772
    // wide can start at 1148 at most, so a stored 3000 becomes 1148. The inner max pins a window
    // larger than the area to its left edge.
    const int left = std::clamp(geometry.left, available.left(), std::max(available.left(), available.right() + 1 - width));
    const int top = std::clamp(geometry.top, available.top(), std::max(available.top(), available.bottom() + 1 - height));
    return QRect(left, top, width, height);
}

bool IsKolbrantGroup(const TIniFile &ini, const QString &configName)
{
    return ini.ReadString(configName, u"Kundengruppencode"_s, QString()).toUpper() == u"KOLBRANT"_s;
}

void ApplyCustomerGroupPresets(TIniFile &ini, bool kolbrant)
{
    // Any value but "0" counts as done, so a BLOCKIMPORTEDLENS changed later is not overwritten at
    // the next call.
    if (!kolbrant || mainValue(ini, u"KOAUTOSET"_s, u"0"_s) != u"0"_s)
        return;
    ini.WriteString(kMain, u"KOAUTOSET"_s, u"1"_s);
    ini.WriteString(kMain, u"BLOCKIMPORTEDLENS"_s, u"YES"_s);
}

bool LensOrdersAllowed(const TIniFile &ini)
{
    return mainValue(ini, u"LENSORDERS"_s, u"JA"_s) == u"JA"_s;
}

bool CompleteSpectaclesAllowed(const TIniFile &ini)
{
    return mainValue(ini, u"CF"_s, u"JA"_s) == u"JA"_s && mainValue(ini, u"NOCF"_s, u"0"_s) != u"1"_s;
}

OrderButtonStates StartOrderButtons(const TIniFile &ini, bool kolbrant)
{
    OrderButtonStates s;
    // Membership of the group overrides the INI settings for these two buttons but not for the
    // other two.
    s.lensEnabled = LensOrdersAllowed(ini) || kolbrant;
    s.cfEnabled = CompleteSpectaclesAllowed(ini) || kolbrant;
    s.gridVisible = s.gridEnabled = mainValue(ini, u"STOCKORDERS"_s, u"NEIN"_s) == u"JA"_s;
    s.goodsEnabled = mainValue(ini, u"HIDEGOODS"_s, u"NEIN"_s) != u"JA"_s;
    return s;
}

OrderListSettings ReadOrderListSettings(const TIniFile &ini)
{
    OrderListSettings s;
    s.seekInterval = clampedInterval(ini.ReadInteger(kMain, u"SEEKTIMER"_s, 1000), 1000);
    s.ascending = mainValue(ini, u"ListSort"_s, u"ASC"_s) == u"ASC"_s;
    s.refreshInterval = clampedInterval(ini.ReadInteger(kMain, u"MYSQLREFRESHTIME"_s, 30000), 30000);
    s.refreshOn = mainValue(ini, u"NOMYSQLREFRESH"_s, u"NEIN"_s) != u"JA"_s;
    s.omaExportVisible = !mainValue(ini, u"WECOOUT"_s, QString()).isEmpty();
    s.multiCopyVisible = mainValue(ini, u"MULTICOPY"_s, QString()) == u"JA"_s;
    s.blockImportedLens = ReadBlockImportedLens(ini);
    return s;
}

bool ReadBlockImportedLens(const TIniFile &ini)
{
    return mainValue(ini, u"BLOCKIMPORTEDLENS"_s, u"NO"_s) == u"YES"_s;
}

bool ReturnsPortalShown(const QString &configName)
{
    return configName == u"BRAVIK"_s || configName == u"NORVA"_s;
}

bool DataImportShown(const TIniFile &ini, const QString &configName)
{
    // Compared as text, so "04600" would not match "4600".
    const QString customer = ini.ReadString(configName, u"KundenNr"_s, u"999999"_s);
    if (configName == u"NORVA"_s)
        return customer == u"4600"_s || customer == u"90004"_s;
    if (configName == u"TOLMIK"_s)
        return customer == u"9400000"_s;
    if (configName == u"BRAVIK"_s)
        return customer == u"1"_s;
    return true;
}
