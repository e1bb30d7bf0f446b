/*
 * Checks the rules of the main window without opening one: title and icon, window geometry,
 * customer group presets, order buttons, list settings and the groups that depend on the brand
 * section. A test writes keys into an INI file in a temporary folder, calls the rule with that
 * file and compares the plain values it returns. Most tests begin with the key missing, which
 * fixes the default, and then set values that must or must not be accepted. The tables of cases
 * use a new INI file for each row.
 */
#include "Init.h"
#include "MainWindowRules.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class MainWindowRulesTest : public ::testing::Test
{
protected:
    // Declared before ini, because members are initialised in this order and the path of the INI
    // file is taken from dir.
    QTemporaryDir dir;
    TIniFile ini{dir.filePath(u"ZK4.INI"_s)};

    // The program folder is a global; clearing it in TearDown keeps the path of a deleted folder
    // out of later tests.
    void SetUp() override { Init::ProgramDir = dir.path(); }
    void TearDown() override { Init::ProgramDir.clear(); }

    void set(const QString &key, const QString &value, const QString &section = u"MAIN"_s)
    {
        ini.WriteString(section, key, value);
    }
    // An empty file is enough for the icon lookup. A failed assertion here leaves only this
    // helper, not the calling test.
    void touch(const QString &name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(MainWindowRulesTest, TitleAndIconBySubConfiguration)
{
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).title, u"Quarvex 3 : CONNECT"_s);
    EXPECT_TRUE(ProgramTitleAndIcon(ini, dir.path()).iconFile.isEmpty()) << "missing icon files are skipped";
    touch(u"ZK4ConnectV2.ico"_s);
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).iconFile, dir.filePath(u"ZK4ConnectV2.ico"_s));

    set(u"SubConfig"_s, u"DUVEMA"_s);
    // DUVEMA has an icon of its own, but while that file is missing the general one is used.
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).iconFile, dir.filePath(u"ZK4ConnectV2.ico"_s));
    touch(u"duvemaicon.ico"_s);
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).iconFile, dir.filePath(u"duvemaicon.ico"_s));

    set(u"SubConfig"_s, u"YVQ"_s);
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).title, u"Quarvex 3 : CONNECT"_s) << "no brand words set";
    // Both icon files exist by now, so the empty result shows that YVQ does not fall back on
    // either of them.
    EXPECT_TRUE(ProgramTitleAndIcon(ini, dir.path()).iconFile.isEmpty());
    QFile install(dir.filePath(u"install.ini"_s));
    ASSERT_TRUE(install.open(QIODevice::WriteOnly));
    install.write("[Install]\r\nYVQBrandWords=Optik Vision\r\n");
    // Closing writes the buffered text to disk; before that the next call might not find the brand
    // words.
    install.close();
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).title, u"Optik Vision Quarvex 3 : CONNECT"_s);

    set(u"SubConfig"_s, u"yvq"_s);
    EXPECT_EQ(ProgramTitleAndIcon(ini, dir.path()).title, u"Quarvex 3 : CONNECT"_s) << "compared exactly";
}

TEST_F(MainWindowRulesTest, GeometryIsReadAndWrittenInItsOrder)
{
    // The INI file does not exist yet, so these four values are the defaults.
    WindowGeometry g = ReadWindowGeometry(ini);
    EXPECT_EQ(g.top, 5);
    EXPECT_EQ(g.height, 461);
    EXPECT_EQ(g.width, 772);
    EXPECT_EQ(g.left, 5);
    // The struct is filled as top, height, width, left, while the file has Top, Width, Left,
    // Height. The four values differ, so a mix-up of two of them fails the test.
    WriteWindowGeometry(ini, {10, 500, 800, 20});
    EXPECT_EQ(readFileBytes(ini.fileName()), QByteArray("[MAIN]\r\nTop=10\r\nWidth=800\r\nLeft=20\r\nHeight=500\r\n"));
    g = ReadWindowGeometry(ini);
    EXPECT_EQ(g.top, 10);
    EXPECT_EQ(g.height, 500);
    EXPECT_EQ(g.width, 800);
    EXPECT_EQ(g.left, 20);
}

TEST_F(MainWindowRulesTest, NonsenseGeometryStillGivesAWindowOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize minimum(400, 300);
    // Each row is a stored geometry and the rectangle expected from it. Negative positions go to
    // 0. Positions too far right or down are pulled back until the window ends at the edge: 1280 -
    // 772 = 508 and 1024 - 461 = 563. A size of 0 or -5 is raised to the minimum of 400 by 300,
    // and one of 99999 is cut to the screen, which leaves only position 0, 0.
    const std::pair<WindowGeometry, QRect> cases[] = {
        {{5, 461, 772, 5}, QRect(5, 5, 772, 461)},
        {{-200, 461, 772, -3000}, QRect(0, 0, 772, 461)},
        {{5000, 461, 772, 90000}, QRect(1280 - 772, 1024 - 461, 772, 461)},
        {{10, -5, 0, 10}, QRect(10, 10, 400, 300)},
        {{10, 99999, 99999, 10}, QRect(0, 0, 1280, 1024)},
    };
    for (const auto &[geometry, expected] : cases)
        EXPECT_EQ(FitWindowGeometry(geometry, screen, minimum), expected);
    // The limits are those of the given screen, not zero: a left of 5 is raised to 1280, while the
    // top of 5 already fits.
    EXPECT_EQ(FitWindowGeometry({5, 461, 772, 5}, QRect(1280, 0, 1920, 1080), minimum), QRect(1280, 5, 772, 461))
        << "a second screen to the right";

    set(u"Top"_s, u"oben"_s);
    set(u"Width"_s, u"0x10"_s);
    // Text that is no number gives the default 5, whereas 0x10 is read as hexadecimal 16.
    EXPECT_EQ(ReadWindowGeometry(ini).top, 5);
    EXPECT_EQ(ReadWindowGeometry(ini).width, 16);
}

TEST_F(MainWindowRulesTest, CustomerGroupPresetsAreSetOnce)
{
    EXPECT_FALSE(IsKolbrantGroup(ini, u"NORVA"_s));
    set(u"Kundengruppencode"_s, u"kolbrant"_s, u"NORVA"_s);
    // The group code was stored in small letters and still counts. It is read from the section of
    // the given brand, so TOLMIK, which has no entry, is not in the group.
    EXPECT_TRUE(IsKolbrantGroup(ini, u"NORVA"_s));
    EXPECT_FALSE(IsKolbrantGroup(ini, u"TOLMIK"_s));

    ApplyCustomerGroupPresets(ini, false);
    // The default "-" is returned only when the key is missing, which shows that the call with
    // false wrote nothing.
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"KOAUTOSET"_s, u"-"_s), u"-"_s);
    ApplyCustomerGroupPresets(ini, true);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"KOAUTOSET"_s, u"-"_s), u"1"_s);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"BLOCKIMPORTEDLENS"_s, u"-"_s), u"YES"_s);
    set(u"BLOCKIMPORTEDLENS"_s, u"NO"_s);
    ApplyCustomerGroupPresets(ini, true);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"BLOCKIMPORTEDLENS"_s, u"-"_s), u"NO"_s) << "once per INI file";
}

TEST_F(MainWindowRulesTest, OrderButtonsBySettings)
{
    struct Case
    {
        QList<std::pair<QString, QString>> settings;
        bool kolbrant;
        bool lens, cf, grid, goods;
    };
    // The values after the settings are kolbrant, lens, cf, grid and goods. A missing LENSORDERS
    // allows lens orders, but "ja" in small letters does not. In the fourth row both flags forbid
    // the orders and the customer group allows them again. It is the only row with the group set,
    // and its LENSORDERS is NEIN, which is why LensOrdersAllowed can be expected as c.lens &&
    // !c.kolbrant.
    const Case cases[] = {
        {{}, false, true, true, false, true},
        {{{u"LENSORDERS"_s, u"NEIN"_s}, {u"CF"_s, u"NEIN"_s}}, false, false, false, false, true},
        {{{u"LENSORDERS"_s, u"ja"_s}}, false, false, true, false, true},
        {{{u"LENSORDERS"_s, u"NEIN"_s}, {u"NOCF"_s, u"1"_s}}, true, true, true, false, true},
        {{{u"NOCF"_s, u"1"_s}}, false, true, false, false, true},
        {{{u"STOCKORDERS"_s, u"JA"_s}, {u"HIDEGOODS"_s, u"JA"_s}}, false, true, true, true, false},
    };
    for (const Case &c : cases) {
        // A folder for each case keeps the settings of one row out of the next.
        QTemporaryDir caseDir;
        TIniFile caseIni(caseDir.filePath(u"ZK4.INI"_s));
        for (const auto &[key, value] : c.settings)
            caseIni.WriteString(u"MAIN"_s, key, value);
        const OrderButtonStates s = StartOrderButtons(caseIni, c.kolbrant);
        // These three buttons stay visible in every case and are only disabled; the grid is hidden
        // and disabled together.
        EXPECT_TRUE(s.lensVisible);
        EXPECT_TRUE(s.cfVisible);
        EXPECT_TRUE(s.goodsVisible);
        EXPECT_EQ(s.lensEnabled, c.lens);
        EXPECT_EQ(s.cfEnabled, c.cf);
        EXPECT_EQ(s.gridVisible, c.grid);
        EXPECT_EQ(s.gridEnabled, c.grid);
        EXPECT_EQ(s.goodsEnabled, c.goods);
        // leaving the archive: the flags alone, not the customer group
        EXPECT_EQ(LensOrdersAllowed(caseIni), c.lens && !c.kolbrant);
    }
}

TEST_F(MainWindowRulesTest, ListSettings)
{
    // First the defaults with an empty INI file, then one changed value for each setting.
    OrderListSettings s = ReadOrderListSettings(ini);
    EXPECT_EQ(s.seekInterval, 1000);
    EXPECT_TRUE(s.ascending);
    EXPECT_EQ(s.refreshInterval, 30000);
    EXPECT_TRUE(s.refreshOn);
    EXPECT_FALSE(s.omaExportVisible);
    EXPECT_FALSE(s.multiCopyVisible);
    EXPECT_FALSE(s.blockImportedLens);
    set(u"SEEKTIMER"_s, u"250"_s);
    set(u"ListSort"_s, u"asc"_s);
    set(u"MYSQLREFRESHTIME"_s, u"-5"_s);
    set(u"NOMYSQLREFRESH"_s, u"JA"_s);
    set(u"WECOOUT"_s, u"C:\\Weco"_s);
    set(u"MULTICOPY"_s, u"JA"_s);
    set(u"BLOCKIMPORTEDLENS"_s, u"YES"_s);
    s = ReadOrderListSettings(ini);
    EXPECT_EQ(s.seekInterval, 250);
    EXPECT_FALSE(s.ascending) << "only \"ASC\" sorts ascending";
    // The interval -5 is not usable, so the default of 30000 stays in force.
    EXPECT_EQ(s.refreshInterval, 30000);
    EXPECT_FALSE(s.refreshOn);
    EXPECT_TRUE(s.omaExportVisible);
    EXPECT_TRUE(s.multiCopyVisible);
    EXPECT_TRUE(s.blockImportedLens);
}

TEST_F(MainWindowRulesTest, GroupsThatDependOnTheBrandSection)
{
    EXPECT_TRUE(ReturnsPortalShown(u"NORVA"_s));
    EXPECT_TRUE(ReturnsPortalShown(u"BRAVIK"_s));
    EXPECT_FALSE(ReturnsPortalShown(u"TOLMIK"_s));
    // Each row is brand section, customer number and expected result. NORVA and TOLMIK accept
    // certain numbers, BRAVIK accepts the number 1 but not a missing one, and the section OTHER
    // needs no number.
    const std::tuple<QString, QString, bool> cases[] = {
        {u"NORVA"_s, QString(), false}, {u"NORVA"_s, u"90004"_s, true},  {u"NORVA"_s, u"4600"_s, true},
        {u"NORVA"_s, u"12345"_s, false}, {u"TOLMIK"_s, u"9400000"_s, true}, {u"TOLMIK"_s, u"1"_s, false},
        {u"BRAVIK"_s, u"1"_s, true},    {u"BRAVIK"_s, QString(), false},   {u"OTHER"_s, QString(), true},
    };
    for (const auto &[config, customer, shown] : cases) {
        QTemporaryDir caseDir;
        TIniFile caseIni(caseDir.filePath(u"ZK4.INI"_s));
        // For an empty number no key is written, so these rows test a missing entry, not an empty
        // one.
        if (!customer.isEmpty())
            caseIni.WriteString(config, u"KundenNr"_s, customer);
        EXPECT_EQ(DataImportShown(caseIni, config), shown) << config.toStdString() << " " << customer.toStdString();
    }
}
