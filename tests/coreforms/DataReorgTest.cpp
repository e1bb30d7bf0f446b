/*
 * Checks how day counts are read and what the data reorganisation dialog deletes, clears or
 * compacts. The fixture stops the clock at a fixed time, so a day count typed into the dialog
 * leads to a known cut-off date. Tests add dated archive rows or files to a temporary program
 * folder, tick boxes, click the button and compare what remains. The MySQL fixture reuses all of
 * this but leaves the databases unopened, which shows that no database step is run there.
 */
#include "FormsTestSupport.h"

#include "DataReorganisation.h"
#include "DbConnection.h"
#include "FixedClock.h"
#include "Init.h"
#include "MainDatabases.h"
#include "TDataReorg.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// An empty optional means the text is refused. Surrounding blanks and a plus sign are accepted,
// while 0, an empty text and -5 fall back to the default of 30. "1O" ends in the letter O, so it
// is text and not ten.
TEST(ReorgDayCount, EmptyZeroAndNegativeCountsTakeTheDefaultAndTextIsRefused)
{
    const QList<std::pair<QString, std::optional<int>>> cases = {
        {u"7"_s, 7},  {u" 12 "_s, 12},  {u"0"_s, 30},         {u""_s, 30},           {u"-5"_s, 30},
        {u"+3"_s, 3}, {u"abc"_s, {}},   {u"1O"_s, {}},        {u"7.5"_s, {}},        {u"30 Tage"_s, {}},
    };
    for (const auto &[text, days] : cases)
        EXPECT_EQ(ReorgDayCount(text, DefaultCalculationDays), days) << text.toStdString();
    // The fallback is the second argument: the same empty text gives 180 here and 30 above.
    EXPECT_EQ(ReorgDayCount(u""_s, DefaultArchiveDays), 180);
}

namespace {

const QDateTime Now(QDate(2025, 6, 15), QTime(10, 30));

// The archive's dates around a cut-off of seven days before 15.06.2025:
// 08.06.2025. A row dated on the cut-off day counts as recent.
const QList<std::pair<QString, bool>> DatedRows = {
    {u"08.06.2025"_s, false},       {u"07.06.2025"_s, true},       {u"15.06.2025"_s, false},
    {u"31.12.2024"_s, true},        {u"08.06.2025 14:33"_s, false}, {u"07.06.2025 23:59"_s, true},
    {u"2025-06-01"_s, false},       {u"7.6.2025"_s, false},         {u""_s, false},
    {u"xx.yy.zzzz"_s, false},       {u"07/06/2025"_s, false},       {u"01.13.2024"_s, false},
};

class DataReorgTest : public ProgramFolderTest
{
protected:
    // A member, so the fixed time already holds when SetUp builds the dialog.
    FixedClock clock{Now};
    // A member rather than a constant, so that a derived fixture can change it in its constructor,
    // before SetUp reads it.
    QString provider = u"SQLITE"_s;
    std::unique_ptr<MainDatabases> databases;
    std::unique_ptr<TDataReorg> dialog;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Init::DbProvider = provider;
        databases = std::make_unique<MainDatabases>();
        // With any other provider the connections exist but stay closed.
        if (provider == u"SQLITE"_s)
            databases->openAndCheck();
        dialog = std::make_unique<TDataReorg>(*databases);
        dialog->ensureWidgets(); // the tests set its boxes before any showing
    }

    void TearDown() override
    {
        // The dialog was built on the databases, so it has to go before them.
        dialog.reset();
        databases.reset();
        ProgramFolderTest::TearDown();
    }

    // Both result columns are filled, so a later NULL can only come from the reorganisation.
    void archive(int number, const QString &datum)
    {
        databases->orders.exec(
            u"INSERT INTO [ARCHIV] ([AUFTNR], [DATUM], [CALCRESULTXML0], [CALCRESULTXML1]) VALUES (?, ?, ?, ?)"_s,
            {number, datum, u"<TQCalcResult/>"_s, u"<TQCalcResult/>"_s});
    }

    // Row n + 1 dated DatedRows[n].
    void archiveDatedRows()
    {
        for (int i = 0; i < DatedRows.size(); ++i)
            archive(i + 1, DatedRows[i].first);
    }

    // AUFTNR -> whether the row still has its calculation results
    QMap<int, bool> archiveRows()
    {
        // A row missing from the map was deleted. A value of true needs both result columns to be
        // filled.
        QMap<int, bool> rows;
        QSqlQuery query = databases->orders.exec(
            u"SELECT [AUFTNR], [CALCRESULTXML0] IS NOT NULL AND [CALCRESULTXML1] IS NOT NULL FROM [ARCHIV]"_s);
        while (query.next())
            rows[query.value(0).toInt()] = query.value(1).toBool();
        return rows;
    }

    // A name that is not found, or belongs to another widget type, is reported by name before the
    // caller uses the null pointer.
    template <class T>
    T *control(const QString &name)
    {
        T *widget = dialog->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Only switches a box on; tests that run twice switch boxes off through control.
    void check(const QString &name) { control<QCheckBox>(name)->setChecked(true); }
    void run() { QTest::mouseClick(control<QPushButton>(u"BTDoReorg"_s), Qt::LeftButton); }

    QString brandFile(const QString &name) const { return path(Init::ConfigName + u'/' + name); }

    // Three of the five brand folder files count as sent orders: the prefix and ending match in
    // either case, and nothing needs to follow the underscore. other.xml and the .bak file have to
    // stay. The sixth file lies in the program folder itself, to show that the deletion does not
    // reach there.
    void addSentFiles()
    {
        for (const QString &name : {u"b2boptic_1001.xml"_s, u"B2BOPTIC_1002.XML"_s, u"b2boptic_.xml"_s,
                                    u"other.xml"_s, u"b2boptic_1003.xml.bak"_s})
            writeFileBytes(brandFile(name), "<b2bOptic/>");
        writeFileBytes(path(u"b2boptic_9.xml"_s), "<b2bOptic/>");
    }

    QStringList brandFiles() const
    {
        QStringList files = QDir(path(Init::ConfigName)).entryList(QDir::Files, QDir::Name);
        // Database files lie in the same folder and are not part of what the tests compare.
        files.removeIf([](const QString &name) { return name.endsWith(u".SQB"_s); });
        return files;
    }
};


} // namespace

// Seven days before 15.06.2025 is 08.06.2025, so the row of 07.06.2025 loses its results and the
// one of 08.06.2025 keeps them. A date in another notation is not treated as old: 2025-06-01 keeps
// its results although that day lies before the cut-off.
TEST_F(DataReorgTest, OldCalculationsGoByTheCutOffDayAndTheRowsStay)
{
    archiveDatedRows();
    dialog->show();
    check(u"CBDelCalcArch"_s);
    control<QLineEdit>(u"EDDaysCalc"_s)->setText(u"7"_s);
    run();

    const QMap<int, bool> rows = archiveRows();
    // Has to come before the loop: reading a missing key from the constant map gives false, which
    // would look like a row whose results were cleared.
    ASSERT_EQ(rows.size(), DatedRows.size());
    for (int i = 0; i < DatedRows.size(); ++i)
        EXPECT_EQ(rows[i + 1], !DatedRows[i].second) << DatedRows[i].first.toStdString();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"DATAREORG_MSG01"_s));
    EXPECT_EQ(boxes.shown()[0].caption, QString());
}

TEST_F(DataReorgTest, OldArchivedOrdersAreDeletedByTheSameRule)
{
    archiveDatedRows();
    dialog->show();
    check(u"CBDelArch"_s);
    control<QLineEdit>(u"EDDaysAll"_s)->setText(u"7"_s);
    run();

    const QMap<int, bool> rows = archiveRows();
    // Here an old row is gone altogether, so the key itself is checked and not its value.
    for (int i = 0; i < DatedRows.size(); ++i)
        EXPECT_EQ(rows.contains(i + 1), !DatedRows[i].second) << DatedRows[i].first.toStdString();
    for (bool kept : rows)
        EXPECT_TRUE(kept) << "the calculations of the rows kept stay";
}

// With the clock at 15.06.2025 the cut-offs are 16.05.2025 and 17.12.2024. Row 1 lies on the first
// and is untouched; row 2 is a day older and loses its results. Row 3 lies on the second, so it
// loses its results but stays, and row 4, a day older, is deleted.
TEST_F(DataReorgTest, EmptyOrZeroDayCountsUseThirtyAndOneHundredEightyDays)
{
    const QDate calcCutOff = Now.date().addDays(-30);
    const QDate allCutOff = Now.date().addDays(-180);
    const auto text = [](const QDate &date) { return date.toString(u"dd.MM.yyyy"_s); };
    archive(1, text(calcCutOff));
    archive(2, text(calcCutOff.addDays(-1)));
    archive(3, text(allCutOff));
    archive(4, text(allCutOff.addDays(-1)));
    dialog->show();
    check(u"CBDelCalcArch"_s);
    check(u"CBDelArch"_s);
    control<QLineEdit>(u"EDDaysCalc"_s)->setText(u"0"_s);
    control<QLineEdit>(u"EDDaysAll"_s)->setText(u""_s);
    run();
    const QMap<int, bool> expected = {{1, true}, {2, false}, {3, false}};
    EXPECT_EQ(archiveRows(), expected);
}

// The count is refused before the first step runs: even the sent files, whose deletion needs no
// day count, are still there afterwards.
TEST_F(DataReorgTest, ADayCountThatIsNotANumberStopsEveryStep)
{
    archive(1, u"01.01.2020"_s);
    addSentFiles();
    const QStringList filesBefore = brandFiles();
    dialog->show();
    check(u"CBDeleteXML"_s);
    check(u"CBDelCalcArch"_s);
    check(u"CBDelArch"_s);
    // The last character is the letter O.
    control<QLineEdit>(u"EDDaysAll"_s)->setText(u"18O"_s);
    run();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"DATAREORG_MSG02"_s).arg(u"18O"_s));
    EXPECT_EQ(brandFiles(), filesBefore);
    EXPECT_EQ(archiveRows(), (QMap<int, bool>{{1, true}}));

    // an unchecked option's count does not matter
    boxes.clear();
    // The field still holds the refused text; only its box is switched off. The remaining steps
    // now run, and the row of 2020 loses its results.
    control<QCheckBox>(u"CBDelArch"_s)->setChecked(false);
    run();
    EXPECT_EQ(archiveRows(), (QMap<int, bool>{{1, false}}));
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(DataReorgTest, SentOrderFilesOfTheBrandFolderAreDeleted)
{
    addSentFiles();
    dialog->show();
    check(u"CBDeleteXML"_s);
    run();
    EXPECT_EQ(brandFiles(), (QStringList{u"b2boptic_1003.xml.bak"_s, u"other.xml"_s}));
    EXPECT_TRUE(QFile::exists(path(u"b2boptic_9.xml"_s))) << "only the brand folder";
}

// SQLite keeps the pages of deleted rows in the file, so deleting alone does not shrink it. That
// makes the file size a measure of whether the compaction ran.
TEST_F(DataReorgTest, CompactionMakesTheCatalogueFilesSmaller)
{
    for (DbConnection *catalogue : {&databases->lensData6, &databases->completeFrame}) {
        // One transaction for all the inserts spares a commit for each of the 4000 rows.
        catalogue->beginTransaction();
        for (int i = 0; i < 4000; ++i)
            catalogue->exec(u"INSERT INTO [LENSTYPE] ([BEZEICHNUNG]) VALUES (?)"_s,
                            {QString(200, QChar(u'a' + i % 26))});
        catalogue->commit();
        catalogue->exec(u"DELETE FROM [LENSTYPE]"_s);
    }
    const QString catalogueFile = MainDatabaseFile(MainDatabase::LensData6);
    const QString frameFile = MainDatabaseFile(MainDatabase::CompleteFrame);
    const qint64 catalogueBefore = QFileInfo(catalogueFile).size();
    const qint64 frameBefore = QFileInfo(frameFile).size();
    // 4000 rows of 200 characters come to about 800,000 bytes. Without this size the comparison
    // with a quarter of it would prove little.
    ASSERT_GT(catalogueBefore, 500000);

    dialog->show();
    check(u"CBCompactSF6"_s);
    run();
    EXPECT_LT(QFileInfo(catalogueFile).size(), catalogueBefore / 4);
    EXPECT_EQ(QFileInfo(frameFile).size(), frameBefore) << "only what was checked";

    // The first box goes off so that the second run compacts the frame catalogue only.
    control<QCheckBox>(u"CBCompactSF6"_s)->setChecked(false);
    check(u"CBCompactCFSF6"_s);
    run();
    EXPECT_LT(QFileInfo(frameFile).size(), frameBefore / 4);
}

// The sent files are deleted before the archive is touched, and that is not undone when the
// archive statement fails. The error message is the only box, so no success message follows it.
TEST_F(DataReorgTest, AFailingArchiveStatementStopsWithItsMessageAfterTheEarlierSteps)
{
    addSentFiles();
    databases->orders.exec(u"DROP TABLE [ARCHIV]"_s);
    dialog->show();
    check(u"CBDeleteXML"_s);
    check(u"CBDelCalcArch"_s);
    run();
    EXPECT_EQ(brandFiles(), (QStringList{u"b2boptic_1003.xml.bak"_s, u"other.xml"_s}));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Critical);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"ARCHIV"_s)) << boxes.shown()[0].text.toStdString();
}

// No visible text may be the marker for a missing translation.
TEST_F(DataReorgTest, Screenshot)
{
    dialog->show();
    check(u"CBDeleteXML"_s);
    check(u"CBDelCalcArch"_s);
    for (const QString &text : visibleTexts(dialog.get()))
        EXPECT_NE(text, NoTranslation);
    saveScreenshot(dialog.get(), u"DataReorg"_s);
}

// With MySQL the steps that need SQLite are not offered and not run.
class DataReorgMySqlTest : public DataReorgTest
{
protected:
    // The constructor runs before SetUp, so the databases are already set up for this provider.
    DataReorgMySqlTest() { provider = u"MYSQL"_s; }
};

TEST_F(DataReorgMySqlTest, OnlyTheSentFilesCanBeChosenAndTheDatabasesAreNotTouched)
{
    // the connections are not even open: a statement would throw
    addSentFiles();
    dialog->show();
    // Looked up as QWidget because the list mixes check boxes and line edits.
    for (const QString &name : {u"CBCompactSF6"_s, u"CBCompactCFSF6"_s, u"CBDelCalcArch"_s, u"EDDaysCalc"_s,
                                u"CBDelArch"_s, u"EDDaysAll"_s})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(control<QWidget>(u"CBDeleteXML"_s)->isEnabled());
    check(u"CBDeleteXML"_s);
    run();
    EXPECT_EQ(brandFiles(), (QStringList{u"b2boptic_1003.xml.bak"_s, u"other.xml"_s}));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"DATAREORG_MSG01"_s));

    // Calls the function directly, past the disabled controls, with everything switched on and
    // both day counts unreadable. It still reports success, so with this provider the counts are
    // not even judged.
    DataReorgOptions everything{true, true, true, true, u"abc"_s, true, u"abc"_s};
    EXPECT_TRUE(RunDataReorganisation(everything, databases->orders, databases->lensData6, databases->completeFrame));
}
