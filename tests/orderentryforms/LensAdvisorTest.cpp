/*
 * Exercises the lens search on two levels: first its plain functions, then the window built on
 * them. The functions form a chain: prescriptions become search values, these select ranges,
 * ranges give product lines under filters, and a product code leads to properties and prices. The
 * database cases run on a fresh harness per test, with the engine as test parameter. The window
 * case works through the global Init settings and drives a modal dialog from zero-delay timers,
 * which fire once the dialog's own event loop is running.
 */
#include "AppOrderEntryDialogs.h"
#include "EnginesParam.h"
#include "Init.h"
#include "LensAdvisor.h"
#include "OrderEntryHarness.h"
#include "TGlasberatung.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using LensAdvisor::Eye;

// Passed as the text lookup to RangeLines and PropertiesOf. It resolves a key when called, so the
// wanted translations must be in place by then.
const auto tr = [](const QString &key) { return GetTranslation(key); };

TEST(LensAdvisor, PowersAreWrittenWithTwoDecimalsAndAPoint)
{
    // The first character is kept for the sign: a minus, or a blank for positive values, so
    // "+0.25" becomes " 0.25". Comma and point are both accepted, and unreadable or empty input
    // counts as zero.
    const std::pair<QString, QString> cases[] = {{u"1,5"_s, u" 1.50"_s}, {u"-2"_s, u"-2.00"_s}, {u"+0.25"_s, u" 0.25"_s},
                                                 {u"x"_s, u" 0.00"_s}, {{}, u" 0.00"_s},      {u"-12.5"_s, u"-12.50"_s}};
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(LensAdvisor::FormatPower(typed), shown) << typed.toStdString();
}

TEST(LensAdvisor, SearchesInPlusCylinderForm)
{
    // Search values are in hundredths. +2.00 with cylinder -1.00 turns into +1.00 with +1.00, and
    // the sphere searched is their sum, 2.00, hence 200 and 100.
    const LensAdvisor::SearchValues plus = LensAdvisor::SearchValuesOf({true, u"+2.00"_s, u"-1.00"_s, u"0"_s}, 11);
    EXPECT_DOUBLE_EQ(plus.sphere, 200);
    EXPECT_DOUBLE_EQ(plus.cylinder, 100);
    const LensAdvisor::SearchValues minus = LensAdvisor::SearchValuesOf({true, u"-3.00"_s, u"0"_s, u"2,00"_s}, 79);
    EXPECT_DOUBLE_EQ(minus.sphere, -300);
    EXPECT_DOUBLE_EQ(minus.cylinder, 0);
    EXPECT_DOUBLE_EQ(minus.addition, 200);
}

class LensAdvisorOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h{GetParam()};
    DbConnection &db() { return *h.catalogue.lens; }
    // Takes the same path as a search: ranges first, then product lines, then the code read back
    // out of each line. An empty diameter sets no minimum, and default filters let every product
    // through.
    QStringList products(const Eye &right, const Eye &left, const QString &diameter = {},
                         const LensAdvisor::Filters &filters = {})
    {
        QStringList codes;
        for (const QString &line : LensAdvisor::ProductLines(db(), LensAdvisor::FindRanges(db(), right, left, diameter),
                                                             filters))
            codes.append(LensAdvisor::CodeOfLine(line));
        return codes;
    }
};

// Products by name whose ranges cover every ticked eye, then the filters.
TEST_P(LensAdvisorOnEngines, ListsTheProductsWhoseRangesCoverThePrescription)
{
    const Eye off;
    // The comparison includes the order, which follows the names and not the codes.
    const QStringList everything = {u"100003"_s, u"300001"_s, u"100001"_s, u"100002"_s,
                                    u"200001"_s, u"000123"_s, u"400001"_s, u"500001"_s};
    EXPECT_EQ(products(off, off), everything) << "no eye, no diameter: every lens with a range, once";
    EXPECT_EQ(products({true, u"-3.00"_s, u"0"_s, u"0"_s}, off).size(), 7) << "without addition: no progressive";
    EXPECT_EQ(products({true, u"-3.00"_s, u"0"_s, u"1.00"_s}, off), QStringList{u"200001"_s});
    EXPECT_TRUE(products({true, u"-11.00"_s, u"0"_s, u"0"_s}, off).isEmpty());
    // +2.00 -1.00 is searched as sphere +2.00 (plus-cylinder sphere +1.00 plus cylinder +1.00)
    const QList<LensAdvisor::Range> ranges =
        LensAdvisor::FindRanges(db(), {true, u"+2.00"_s, u"-1.00"_s, u"0"_s}, off, {});
    // Counts ranges, not products: a product adds one entry for each matching diameter, as 100001
    // can with 65 and 70.
    EXPECT_EQ(ranges.size(), 14);
    // For example, the 65 range of 100001 ends at sphere 4.00 and drops out, while its 70 range
    // reaches 6.00.
    const QList<LensAdvisor::Range> far = LensAdvisor::FindRanges(db(), {true, u"+5.00"_s, u"0"_s, u"0"_s}, off, {});
    EXPECT_TRUE(std::all_of(far.cbegin(), far.cend(), [](const auto &r) { return r.diameter() == u"70"; }));
    // the other eye must fit too; a minimum diameter compared as text
    EXPECT_TRUE(products({true, u"-3"_s, u"0"_s, u"0"_s}, {true, u"+5"_s, u"-3"_s, u"0"_s}, u"75"_s).isEmpty());
    // The minimum is inclusive and applies to ranges: 100001 loses its 65 range but stays listed
    // through the one at exactly 70.
    EXPECT_EQ(products(off, off, u"70"_s), everything);

    LensAdvisor::Filters mineral;
    mineral.material = 1;
    EXPECT_EQ(products(off, off, {}, mineral), (QStringList{u"100003"_s, u"100002"_s}));
    LensAdvisor::Filters progressive;
    progressive.kind = 3;
    EXPECT_EQ(products(off, off, {}, progressive), QStringList{u"200001"_s});
    LensAdvisor::Filters index;
    // The index is matched as text with four decimals, the form Indices returns, whereas
    // PropertiesOf shows three.
    index.index = u"1.6000"_s;
    EXPECT_EQ(products(off, off, {}, index), QStringList{u"100002"_s});
    EXPECT_EQ(LensAdvisor::Indices(db(), 1), (QStringList{u"1.5000"_s, u"1.6000"_s}));
    EXPECT_EQ(LensAdvisor::Indices(db(), 2), QStringList{u"1.5000"_s});
}

TEST_P(LensAdvisorOnEngines, ShowsRangesPropertiesAndPricesOfAProduct)
{
    // Must live through the whole test, because the expected texts below are the German ones.
    BuiltTranslations german(u"DE"_s);
    // Unticked eyes and no diameter fetch every range; RangeLines then picks out those of the
    // requested product.
    const QList<LensAdvisor::Range> ranges = LensAdvisor::FindRanges(db(), {}, {}, {});
    EXPECT_EQ(LensAdvisor::RangeLines(ranges, u"100001"_s, tr),
              (QStringList{u"65  Sph von    -6.00 bis    4.00  Zyl von  0.00 bis  2.00  Add von  0.00 bis  0.00"_s,
                           u"70  Sph von   -10.00 bis    6.00  Zyl von  0.00 bis  4.00  Add von  0.00 bis  0.00"_s}));
    const LensAdvisor::Properties p = LensAdvisor::PropertiesOf(db(), u"100001"_s, tr);
    EXPECT_EQ(p.glastyp, u"Einstärken"_s);
    EXPECT_EQ(p.material, u"Kunststoff"_s);
    EXPECT_EQ(p.brechungsindex, u"1.500"_s);
    EXPECT_EQ(p.spezGewicht, u"132"_s);
    EXPECT_EQ(p.oberflaeche, u"asphärisch"_s);
    EXPECT_EQ(p.farbe, u"farblos"_s);
    EXPECT_EQ(LensAdvisor::PropertiesOf(db(), u"100002"_s, tr).farbe, u"phototrop"_s);
    // codes no list knows give no text, never the previous product's
    const LensAdvisor::Properties odd = LensAdvisor::PropertiesOf(db(), u"300001"_s, tr);
    EXPECT_EQ(odd.oberflaeche, QString());
    EXPECT_EQ(odd.farbe, QString());
    EXPECT_EQ(LensAdvisor::PropertiesOf(db(), u"400001"_s, tr).material, QString());

    // Sphere, cylinder, then the expected ek and vk texts. The 65 range of 100001 runs from -6.00
    // to 4.00: -6.00 is its edge and still has a price, while -10.00 lies beyond it and gives a
    // padded zero, not an empty text.
    const std::tuple<QString, QString, QString, QString> prices[] = {
        {u"-3.00"_s, u"1,00"_s, u"   25.00"_s, u"   59.00"_s},
        {u"-6.00"_s, u"0"_s, u"   35.00"_s, u"   79.00"_s},
        {u"-10.00"_s, u"0"_s, u"    0.00"_s, u"    0.00"_s},
    };
    for (const auto &[sphere, cylinder, ek, vk] : prices) {
        const LensAdvisor::Prices got = LensAdvisor::PricesOf(db(), u"100001"_s, u"65"_s, {true, sphere, cylinder, {}});
        EXPECT_EQ(got.ek, ek) << sphere.toStdString();
        EXPECT_EQ(got.vk, vk) << sphere.toStdString();
    }
}

ZK_ON_BOTH_ENGINES(LensAdvisorOnEngines);

// The window: reset by mode, price labels by the setting, search, product,
// prices, and a double click on a diameter handing the choice back.
TEST(LensAdvisorWindow, SearchesAndHandsBackADoubleClickedDiameter)
{
    OrderEntryHarness h;
    // Init::IniFile is a global owner, so it is pointed at the harness's settings here and
    // released at the end, while the harness still exists.
    Init::IniFile = std::make_unique<TIniFile>(h.ini->fileName());
    Init::ConfigName = u"NORVA"_s;
    // With VKPREIS the window hides the REK label and shows RVK, which the first checks in the
    // timer rely on.
    h.setIni(u"NORVA"_s, u"Preis"_s, u"VKPREIS"_s);
    TGlasberatung advisor(*h.catalogue.lens);
    AppOrderEntryDialogs dialogs;
    // The advisor stays owned by the test, so its widgets can be inspected and the same object
    // shown a second time.
    dialogs.lensAdvisor = [&] { return &advisor; };
    // Glasberatung blocks until the window closes, so the steps are queued beforehand and run
    // inside its event loop. Every way out of this lambda has to close the window, or the test
    // would hang.
    QTimer::singleShot(0, &advisor, [&] {
        EXPECT_FALSE(advisor.REK->isVisible());
        EXPECT_TRUE(advisor.RVK->isVisible());
        EXPECT_TRUE(advisor.CheckBox2->isChecked()) << "the order entry ticks both eyes";
        EXPECT_EQ(advisor.RSphaere->text(), u"-3,00"_s);
        advisor.Material->setCurrentIndex(1); // plastic
        // One entry agrees with Indices for material 2, not with the two for material 1: the box
        // position is one below the material number.
        EXPECT_EQ(advisor.Glasindex->count(), 1);
        advisor.BitBtn1->click();
        // The search rewrites the typed "-3,00" in the form FormatPower gives.
        EXPECT_EQ(advisor.RSphaere->text(), u"-3.00"_s);
        const QList<QListWidgetItem *> found = advisor.ListBox1->findItems(u"(100001)"_s, Qt::MatchEndsWith);
        // A plain return would leave the modal loop running, so the failure is recorded and the
        // window rejected first.
        if (found.size() != 1) {
            ADD_FAILURE() << "100001 not listed once";
            advisor.reject();
            return;
        }
        EXPECT_EQ(advisor.ListBox1->count(), 3) << "plastic, no addition: bifocal and two single-vision lenses";
        advisor.ListBox1->setCurrentItem(found[0]);
        // Setting the current item in code emits no click signal, so the handler is called
        // directly.
        advisor.ListBox1Click();
        EXPECT_EQ(advisor.IMaterial->text(), h.tr(u"ADVISOR_CB0102"_s));
        if (advisor.ListBox2->count() != 2) {
            ADD_FAILURE() << "diameters " << advisor.ListBox2->count();
            advisor.reject();
            return;
        }
        advisor.ListBox2->setCurrentRow(0);
        advisor.ListBox2Click();
        // Same case as in the price test: sphere -3.00, cylinder 1,00 and diameter 65 give 59.00.
        EXPECT_EQ(advisor.RVK->text(), u"   59.00"_s);
        // Lets pending layout work finish, since the widths are measured next.
        QApplication::processEvents();
        for (QListWidget *list : {advisor.ListBox1, advisor.ListBox2}) {
            for (int row = 0; row < list->count(); ++row) {
                const QListWidgetItem *line = list->item(row);
                EXPECT_LE(list->fontMetrics().horizontalAdvance(line->text()), list->viewport()->width())
                    << "the line is shown whole: " << line->text().toStdString();
            }
        }
        advisor.grab().toImage().save(artifactPath(u"orderentry-lensadvisor.png"_s));
        advisor.ListBox2DblClick();
    });
    // Right sphere, cylinder and addition come first, then the left eye's three values.
    const GlasberatungResult result =
        dialogs.Glasberatung({u"-3,00"_s, u"1,00"_s, u"0"_s, u"-2,00"_s, u"0"_s, u"0"_s});
    EXPECT_EQ(result.SelectedProdukt, u"100001"_s);
    EXPECT_EQ(result.SelectedDurchmesser, u"65"_s);

    // from the tool bar: fields reset, left eye off
    advisor.Modus = 0;
    // The same window is shown again, so the list and material left from the first showing must be
    // gone.
    QTimer::singleShot(0, &advisor, [&] {
        EXPECT_EQ(advisor.RSphaere->text(), u"0.0"_s);
        EXPECT_FALSE(advisor.CheckBox2->isChecked());
        EXPECT_FALSE(advisor.LSphaere->isEnabled());
        EXPECT_EQ(advisor.ListBox1->count(), 0);
        EXPECT_EQ(advisor.Material->currentIndex(), -1);
        advisor.reject();
    });
    advisor.exec();
    // The first showing had set 100001 here; a rejected showing must not hand that back.
    EXPECT_TRUE(advisor.SelectedProdukt.isEmpty());
    Init::IniFile.reset();
}

} // namespace
