/*
 * Checks how an order option's row in the database turns into the state of a panel's labels, check
 * box and edit. A test takes a panel from the tab by its option code, passes it with both
 * connections to ShowOrderOption and reads the widgets back. The rows in the main database decide
 * range, priority and step; the frame database has the same tables, left empty. The last test
 * skips the database and gives ShowOrderOptionValue its step through the info label's text.
 */
#include "DbConnection.h"
#include "OrderOptionDisplay.h"
#include "OrderOptionGroup.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The free tab of one side with the seven groups, as the order form has it.
class FreeTab : public QWidget
{
public:
    // The object names are the contract with OrderOptionGroup::find: a kind, the side, the option
    // and 99, so the edit of PD is "ED_R_PD_99". Only the panel gets the type as a property here.
    FreeTab()
    {
        auto *layout = new QVBoxLayout(this);
        const std::pair<const char16_t *, int> options[] = {{u"HSA", 10}, {u"PD", 22},  {u"VNW", 31}, {u"PL", 110},
                                                           {u"FSW", 40}, {u"OBJ", 212}, {u"INS", 65}};
        for (const auto &[name, type] : options) {
            const QString suffix = u"_R_"_s + QString::fromUtf16(name) + u"_99"_s;
            auto *panel = new QFrame(this);
            panel->setObjectName(u"PA"_s + suffix);
            panel->setProperty(OrderOptionTagProperty, type);
            auto *row = new QVBoxLayout(panel);
            const auto label = [&](const QString &kind, const QString &caption) {
                auto *l = new QLabel(caption, panel);
                l->setObjectName(kind + suffix);
                row->addWidget(l);
            };
            label(u"LN"_s, QString::fromUtf16(name));
            label(u"LB"_s, u"()"_s);
            // Six fields, the last being the step, in the same form as the text ShowOrderOption
            // writes.
            label(u"DATA"_s, u";;;;;10"_s);
            auto *check = new QCheckBox(panel);
            check->setObjectName(u"CB"_s + suffix);
            auto *edit = new QLineEdit(u"0.0"_s, panel);
            edit->setObjectName(u"ED"_s + suffix);
            row->addWidget(check);
            row->addWidget(edit);
            layout->addWidget(panel);
        }
    }
};

} // namespace

// GoogleTest builds a new fixture for each test, so widget states and rows don't carry over. The
// directory is declared before the connections and so is destroyed after them, when the files in
// it are closed.
class OrderOptionGroupTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> main;
    std::unique_ptr<DbConnection> frame;
    FreeTab tab;

    void SetUp() override
    {
        main = open(u"LENSDATA6.SQB"_s, SchemaDatabase::LensCatalogue);
        frame = open(u"LENSDATAKB6.SQB"_s, SchemaDatabase::CompleteFrame);
        // Type, name, priority, minimum, maximum, step. Limits are in hundredths: 5000 to 8000
        // reads as 50.00mm to 80.00mm. PL (110), FSW (40) and OBJ (212) get no row.
        const std::tuple<int, const char16_t *, int, int, int, int> options[] = {
            {65, u"Inset", 5, 0, 500, 10},    {22, u"Einzel PD", 8, 5000, 8000, 1},
            {31, u"Inklination", 8, -500, 1500, 100}, {10, u"HSA", 3, 800, 2000, 1},
        };
        for (const auto &[type, name, priority, minimum, maximum, step] : options) {
            main->exec(u"INSERT INTO ORDEROPTIONS (PRODUKTTYP, CODEGRUNDGLAS, FELDTYP, PRIORITAET) VALUES (0, '000123', ?, ?)"_s,
                       {type, priority});
            main->exec(u"INSERT INTO ORDEROPTIONSRANGE (PRODUKTTYP, CODEGRUNDGLAS, FELDTYP, MIN, MAX, STUFE) "
                       u"VALUES (0, '000123', ?, ?, ?, ?)"_s,
                       {type, minimum, maximum, step});
            main->exec(u"INSERT INTO ORDEROPTIONSNAMES (FELDTYP, BEZKURZ, BEZLANG) VALUES (?, '', ?)"_s,
                       {type, QString::fromUtf16(name)});
        }
    }

    std::unique_ptr<DbConnection> open(const QString &file, SchemaDatabase database)
    {
        // Only the file name is set; the tables are created with SQLite statements, so the default
        // settings have to open an SQLite file.
        DbSettings settings;
        settings.fileName = dir.filePath(file);
        auto db = std::make_unique<DbConnection>(settings);
        db->open();
        for (const QString &table : {u"ORDEROPTIONS"_s, u"ORDEROPTIONSRANGE"_s, u"ORDEROPTIONSNAMES"_s})
            db->exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(database, table)));
        return db;
    }

    OrderOptionGroup group(const QString &option)
    {
        OrderOptionGroup g = OrderOptionGroup::find(&tab, u"R"_s, option);
        // EXPECT, since ASSERT can't be used in a function that returns a value; an incomplete
        // group is reported and still returned.
        EXPECT_TRUE(g.isComplete()) << option.toStdString();
        return g;
    }
};

TEST_F(OrderOptionGroupTest, AnOptionAlwaysAskedFor)
{
    const OrderOptionGroup inset = group(u"INS"_s);
    ShowOrderOption(*main, *frame, u"000123"_s, QString(), inset);
    // isHidden() reads the panel's own flag; isVisible() would be false anyway, as the tab is
    // never shown.
    EXPECT_FALSE(inset.panel->isHidden());
    EXPECT_EQ(inset.nameLabel->text(), u"Inset"_s);
    // The step sets the decimals: 500 with step 10 gives 5.0, with step 1 it would give 5.00.
    EXPECT_EQ(inset.rangeLabel->text(), u"(0.0mm - 5.0mm)"_s);
    EXPECT_EQ(inset.infoLabel->text(), u"65;Inset;5;0;500;10"_s);
    EXPECT_TRUE(inset.checkBox->isChecked());
    EXPECT_FALSE(inset.checkBox->isEnabled());
    EXPECT_TRUE(inset.edit->isEnabled());
    for (QWidget *control : std::initializer_list<QWidget *>{inset.nameLabel, inset.rangeLabel, inset.infoLabel,
                                                             inset.checkBox, inset.edit})
        EXPECT_EQ(control->property(OrderOptionTagProperty).toInt(), 65);
}

TEST_F(OrderOptionGroupTest, AnOptionTheOperatorSwitches)
{
    const OrderOptionGroup pd = group(u"PD"_s);
    // Disabled beforehand, so that finding it enabled proves the call did it; priority 8 leaves
    // the choice to the operator.
    pd.checkBox->setEnabled(false);
    ShowOrderOption(*main, *frame, u"000123"_s, QString(), pd);
    EXPECT_EQ(pd.rangeLabel->text(), u"(50.00mm - 80.00mm)"_s);
    EXPECT_FALSE(pd.checkBox->isChecked());
    EXPECT_TRUE(pd.checkBox->isEnabled());
    EXPECT_FALSE(pd.edit->isEnabled());

    // a checked option keeps its edit
    const OrderOptionGroup tilt = group(u"VNW"_s);
    tilt.checkBox->setChecked(true);
    ShowOrderOption(*main, *frame, u"000123"_s, QString(), tilt);
    // Type 31 is shown in degrees, and step 100 drops the decimals: -500 becomes -5.
    EXPECT_EQ(tilt.rangeLabel->text(), u"(-5° - 15°)"_s);
    EXPECT_TRUE(tilt.checkBox->isChecked());
    EXPECT_TRUE(tilt.edit->isEnabled());

    // another priority leaves both as they are
    const OrderOptionGroup distance = group(u"HSA"_s);
    // A new edit is enabled, so it is disabled first to show that priority 3 doesn't touch it.
    distance.edit->setEnabled(false);
    ShowOrderOption(*main, *frame, u"000123"_s, QString(), distance);
    EXPECT_EQ(distance.rangeLabel->text(), u"(8.00mm - 20.00mm)"_s);
    EXPECT_FALSE(distance.checkBox->isChecked());
    EXPECT_FALSE(distance.edit->isEnabled());
}

TEST_F(OrderOptionGroupTest, AnOptionTheLensDoesNotAskForStaysHidden)
{
    for (const QString &option : {u"PL"_s, u"OBJ"_s}) {
        const OrderOptionGroup g = group(option);
        // The info label starts as ";;;;;10", so an empty text afterwards means the call cleared
        // it.
        ShowOrderOption(*main, *frame, u"000123"_s, QString(), g);
        EXPECT_TRUE(g.panel->isHidden());
        EXPECT_TRUE(g.infoLabel->text().isEmpty());
        EXPECT_EQ(g.nameLabel->text(), option) << "untouched";
    }
    const OrderOptionGroup inset = group(u"INS"_s);
    ShowOrderOption(*main, *frame, u"000124"_s, QString(), inset);
    EXPECT_TRUE(inset.panel->isHidden());
    ShowOrderOption(*main, *frame, u"000123"_s, u"SET1"_s, inset);
    EXPECT_TRUE(inset.panel->isHidden()) << "the data set has no options";
}

TEST_F(OrderOptionGroupTest, StoredValues)
{
    const OrderOptionGroup g = group(u"INS"_s);
    const struct
    {
        const char16_t *value;
        const char16_t *info;
        const char16_t *edit;
        bool checked;
        bool enabled;
    } cases[] = {
        {u"-1", u"65;Inset;5;0;500;10", u"0", false, false},
        {u"12.5", u"65;Inset;5;0;500;10", u"12.5", true, true},
        {u"12,5", u";;;;;25", u"12.50", true, true},
        {u"12.5", u";;;;;100", u"13", true, true},
        {u"3", u";;;;;1", u"3.00", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.value).toStdString() + " " + QString::fromUtf16(c.info).toStdString());
        g.infoLabel->setText(QString::fromUtf16(c.info));
        ShowOrderOptionValue(QString::fromUtf16(c.value), g.edit, g.checkBox, g.infoLabel);
        EXPECT_EQ(g.edit->text(), QString::fromUtf16(c.edit));
        EXPECT_EQ(g.checkBox->isChecked(), c.checked);
        EXPECT_EQ(g.edit->isEnabled(), c.enabled);
    }
    // an empty value only empties the edit
    ShowOrderOptionValue(QString(), g.edit, g.checkBox, g.infoLabel);
    EXPECT_EQ(g.edit->text(), QString());
    EXPECT_TRUE(g.checkBox->isChecked());
    EXPECT_TRUE(g.edit->isEnabled());
}
