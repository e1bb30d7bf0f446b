#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class TIniFile;

// The settings of ZK4.INI by which the main window sets itself up.

// The application title and the icon file by MAIN/SubConfig: "YVQ" puts
// the sub-brand's words (install.ini YVQBrandWords) before the title and
// takes YVQicon.ico; "DUVEMA" and "KIRU" have icons of their own. The icon
// is the last of its candidates that exists in the program folder, empty
// when none does.
struct ProgramTitle
{
    QString title;
    QString iconFile;
};
ProgramTitle ProgramTitleAndIcon(const TIniFile &ini, const QString &programDir);
inline const QString BaseProgramTitle = QStringLiteral("Quarvex 3 : CONNECT");

// MAIN/Top, Height, Width, Left (defaults 5, 461, 772, 5), read and
// written in that order.
struct WindowGeometry
{
    int top = 5;
    int height = 461;
    int width = 772;
    int left = 5;
};
WindowGeometry ReadWindowGeometry(const TIniFile &ini);
// Written Top, Width, Left, Height.
void WriteWindowGeometry(TIniFile &ini, const WindowGeometry &geometry);
// The rectangle to show: the size kept between the minimum and the
// available area, the position moved so that the whole window lies inside
// it. Geometry written on another screen, or nonsense, so still gives a
// usable window.
QRect FitWindowGeometry(const WindowGeometry &geometry, const QRect &available, const QSize &minimum);

// The brand section's Kundengruppencode, in upper case, is "KOLBRANT".
bool IsKolbrantGroup(const TIniFile &ini, const QString &configName);
// For that group, once per INI file (MAIN/KOAUTOSET "0", its default):
// MAIN/KOAUTOSET := "1" and MAIN/BLOCKIMPORTEDLENS := "YES".
void ApplyCustomerGroupPresets(TIniFile &ini, bool kolbrant);

// The buttons of new orders at start-up.
struct OrderButtonStates
{
    bool lensVisible = true, lensEnabled = true;   // AdvGlowButton011
    bool cfVisible = true, cfEnabled = true;       // AdvGlowButton012
    bool gridVisible = false, gridEnabled = false; // AdvGlowButton013
    bool goodsVisible = true, goodsEnabled = true; // AdvGlowButton014
};
OrderButtonStates StartOrderButtons(const TIniFile &ini, bool kolbrant);
// MAIN/LENSORDERS "JA" (the default).
bool LensOrdersAllowed(const TIniFile &ini);
// MAIN/CF "JA" (the default) and MAIN/NOCF not "1".
bool CompleteSpectaclesAllowed(const TIniFile &ini);

// The order list and its timers.
struct OrderListSettings
{
    int seekInterval = 1000;      // MAIN/SEEKTIMER, ms
    bool ascending = true;        // MAIN/ListSort "ASC" (the default)
    int refreshInterval = 30000;  // MAIN/MYSQLREFRESHTIME, ms
    bool refreshOn = true;        // MAIN/NOMYSQLREFRESH not "JA"
    bool omaExportVisible = false; // MAIN/WECOOUT not empty
    bool multiCopyVisible = false; // MAIN/MULTICOPY "JA"
    bool blockImportedLens = false; // MAIN/BLOCKIMPORTEDLENS "YES"
};
OrderListSettings ReadOrderListSettings(const TIniFile &ini);
// MAIN/BLOCKIMPORTEDLENS alone, as ReadOrderListSettings reads it (the
// customer group's presets may set it after the start has read the rest).
bool ReadBlockImportedLens(const TIniFile &ini);

// The returns portal's group is shown in the configurations "BRAVIK" and
// "NORVA".
bool ReturnsPortalShown(const QString &configName);
// The data import's group is shown unless the configuration's customer
// number (Kundennr, default "999999") is not one that has it: "NORVA" needs
// "4600" or "90004", "TOLMIK" "9400000", "BRAVIK" "1"; every other
// configuration shows it.
bool DataImportShown(const TIniFile &ini, const QString &configName);
