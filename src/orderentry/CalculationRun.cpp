// The calculation page's run of the three variants, its thickness
// optimisation switches, the alternative products with their diameters and
// the detail window of one variant.
#include "CalculationPage.h"

#include "CalcControls.h"
#include "CatalogueSql.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"

#include <QCoreApplication>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using E = ControlStore::Event;

// Holds translation keys, not texts: a page text is looked up when it is needed, so it follows the
// language in use at that moment. The keys are plain char literals so that the table below can be
// constexpr.
struct Variant
{
    const char *titleKey;
    const char *waitKey;
    const char *failureKey;
};

// Indexed by the variant number, which is also the control's number: 0 uncut, 1
// thickness-optimised, 2 alternative product. A new order of rows would tell the operator about
// the wrong variant.
constexpr std::array<Variant, 3> variants = {{
    {"CALCDET_LBL001", "INPUT_MSG44", "INPUT_ERR43"},
    {"CALCDET_LBL022", "INPUT_MSG46", "INPUT_ERR44"},
    {"CALCDET_LBL023", "INPUT_MSG47", "INPUT_ERR45"},
}};

// dispatch ids of the results one detail window lists, per side
struct SideResults
{
    // These are the ids under which a control's property is read, not the results themselves.
    // resultsOf fills them by position, so the order of the declarations and the order of its
    // initialiser must change together.
    int errorCode, errorMessage, calcMessage, pd, h, ct;
    int minValue, minRadius, minDirection, maxValue, maxRadius, maxDirection;
    int diameterMinimal;
    int up, upRadius, upDirection, down, downRadius, downDirection;
    int nasal, nasalRadius, nasalDirection, temporal, temporalRadius, temporalDirection;
    int blankCurveOut, weight;
};

// Works out one side's ids from three bases, because each side's ids lie in blocks of the same
// layout. For the right side r is 287, so the error code is read at 303 and its message at 304;
// for the left r is 305, which gives 321 and 322. The few ids outside the blocks are written out
// for both sides.
constexpr SideResults resultsOf(Side side)
{
    const int r = side == Side::R ? 287 : 305;  // R_CT, L_CT
    const int x = side == Side::R ? 346 : 354;  // ETUpDirection
    const int in = side == Side::R ? 236 : 258; // the side's inputs
    // In the edge groups the radius id is one above the direction id, hence x + 1 before x + 0: on
    // the right side 347 is the upper radius and 346 the upper direction.
    return {r + 16, r + 17, side == Side::R ? 328 : 329, in + 15, in + 16, r,
            r + 1, side == Side::R ? 330 : 332, r + 2, r + 3, side == Side::R ? 331 : 333, r + 4,
            r + 15,
            r + 11, x + 1, x + 0, r + 12, x + 3, x + 2,
            r + 13, x + 5, x + 4, r + 14, x + 7, x + 6,
            r + 6, r + 7};
}

// The session id and the boxing sizes exist once per control, so they stand outside SideResults.
constexpr int CalcSessionId = 326;
constexpr int BoxingA = 283;
constexpr int BoxingB = 284;
constexpr int BoxingDBL = 285;

// Adds the set id to the values and returns the matching SQL text, so text and value always come
// as a pair. The value goes to the end of the list; the text must therefore follow the statement's
// other placeholders. An empty id adds neither.
QString lensTypeCondition(const DbConnection &catalogue, const QString &sf6Id, QVariantList &values)
{
    if (sf6Id.isEmpty())
        return {};
    values.append(sf6Id);
    return u" AND "_s + SameText(catalogue, u"SF6ID"_s);
}

} // namespace

void CalculationPage::registerRunHandlers()
{
    // Defines the function under its name before the control's event is tied to that name.
    auto handler = [this](E event, const QString &control, const QString &name, std::function<void()> fn) {
        m_c.define(name, std::move(fn));
        m_c.on(event, control, name);
    };
    handler(E::Click, u"CalculateIt"_s, u"CalculateItClick"_s, [this] { CalculateItClick(); });
    handler(E::Click, u"CalcMDOCB_R"_s, u"CalcMDOCB_RClick"_s, [this] { CalcMDOCBClick(Side::R); });
    handler(E::Click, u"CalcMDOCB_L"_s, u"CalcMDOCB_LClick"_s, [this] { CalcMDOCBClick(Side::L); });
    handler(E::Click, u"BTActivateMDM"_s, u"BTActivateMDMClick"_s, [this] { BTActivateMDMClick(); });
    handler(E::Enter, u"CB_R_PROD"_s, u"CB_R_PRODEnter"_s, [this] { CB_R_PRODEnter(); });
    handler(E::Change, u"CB_R_PROD"_s, u"CB_R_PRODChange"_s, [this] { CB_R_PRODChange(); });
    handler(E::Click, u"BTPrintShapePDF"_s, u"BTPrintShapePDFClick"_s, [this] { BTPrintShapePDFClick(); });
    // The button stays disabled until setOrderXmlSource is given a source.
    m_c.setEnabled(u"BTPrintShapePDF"_s, false);
    for (int member = 0; member < 3; ++member) {
        const QString button = u"BTCalc%1Details"_s.arg(member);
        // The loop variable is captured by value, so each button keeps its own variant; a
        // reference would outlive the loop.
        handler(E::Click, button, button + u"Click"_s, [this, member] { DetailsClick(member); });
    }
}

// A side is only asked for its centration when it has both a shape and a lens. For an order of one
// lens the other side's empty fields are therefore no hindrance. PD or height reading as 0 is
// enough to count as missing.
bool CalculationPage::lacksCentration(Side side) const
{
    const QString &shape = side == Side::R ? m_state.DigiShapeXML_R : m_state.DigiShapeXML_L;
    if (shape.isEmpty() || m_c.text(side == Side::R ? u"RGlasC"_s : u"LGlasC"_s).isEmpty())
        return false;
    const QString s = side == Side::R ? u"_R"_s : u"_L"_s;
    return StrToFloatSafe(m_c.text(u"FRPD"_s + s)) == 0 || StrToFloatSafe(m_c.text(u"FRH"_s + s)) == 0;
}

// Puts the labels back to their neutral texts, so that a variant which is skipped or fails in this
// run does not keep the figures of the run before. The names are composed of side, stem and
// variant, such as LB_R_RDMIN0.
void CalculationPage::resetSummary()
{
    for (int member = 0; member < 3; ++member) {
        const QString digit = QString::number(member);
        for (const QChar side : {u'R', u'L'}) {
            const QString prefix = u"LB_"_s + side + u'_';
            for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
                m_c.setText(prefix + stem + digit, m_entry.tr(u"INPUT_LBL091"_s));
            m_c.setText(prefix + u"ERROR"_s + digit, m_entry.tr(u"INPUT_LBL094"_s));
            m_c.setText(prefix + u"MESSAGE"_s + digit, QString());
        }
    }
}

// Runs one variant and keeps a failure to itself: an exception ends in a message and a cleared
// result, not in the caller, which can go on with the next variant. Both window callbacks are
// optional.
void CalculationPage::calculate(int member, bool processAfter)
{
    const OrderEntryContext &context = m_entry.context();
    if (context.showWait)
        context.showWait(m_entry.tr(QString::fromLatin1(variants[member].waitKey)), m_entry.tr(u"INPUT_MSG45"_s));
    // Lets the wait window paint before the calculation takes over the thread. Clicks waiting in
    // the queue are delivered here too, which is why CalculateItClick guards itself against a
    // second run.
    QCoreApplication::processEvents();
    try {
        m_entry.calc().Calculate(member);
    } catch (const std::exception &) {
        // the control's own message is in the log; the operator is told
        // which variant failed, and the run goes on without its result
        MessageBox::show(MessageBox::Icon::None, QString(),
                         m_entry.tr(QString::fromLatin1(variants[member].failureKey)), MessageBox::Ok);
        // Clearing matters because DisplayCalcresults fills the labels of a control that holds a
        // result: an old one left behind would be shown as the outcome of this run.
        try {
            m_entry.calc().ClearCalculation(member);
        } catch (const std::exception &) {
            // a control that can neither calculate nor clear keeps no new result
        }
    }
    // Reached after a failure as well, since the handlers above swallow the exception; otherwise
    // the wait window would stay open.
    if (context.hideWait)
        context.hideWait();
    if (processAfter)
        QCoreApplication::processEvents();
}

void CalculationPage::CalculateItClick()
{
    // the controls let window events through while they calculate: a
    // second click or closing the form must not reach them halfway
    if (m_calculating)
        return;
    // Restores the button and the flag in its destructor, so the early return for missing
    // centration and an exception from SetCalcData leave the page usable too.
    struct Running
    {
        CalculationPage &page;
        // The earlier state is kept rather than assumed, so a button that was disabled before the
        // run is not enabled by it.
        bool wasEnabled;
        explicit Running(CalculationPage &p)
            : page(p)
            , wasEnabled(p.m_c.enabled(u"CalculateIt"_s))
        {
            page.m_calculating = true;
            page.m_c.setEnabled(u"CalculateIt"_s, false);
        }
        ~Running()
        {
            page.m_c.setEnabled(u"CalculateIt"_s, wasEnabled);
            page.m_calculating = false;
        }
    } running(*this);

    m_c.setIndex(u"AdvPB"_s, 0);
    // Loading comes before the reset: when it raises, the labels of the previous run stay as they
    // were.
    SetCalcData();
    resetSummary();
    m_c.setIndex(u"AdvPB"_s, 10);
    // Ends the run after the reset, so the summary stays neutral and the progress bar remains at
    // 10.
    if (lacksCentration(Side::R) || lacksCentration(Side::L)) {
        MessageBox::show(MessageBox::Icon::None, QString(), m_entry.tr(u"INPUT_MSG32"_s), MessageBox::Ok);
        return;
    }
    calculate(0, true);
    m_c.setIndex(u"AdvPB"_s, 30);
    const bool shape = !m_state.DigiShapeXML_R.isEmpty() || !m_state.DigiShapeXML_L.isEmpty();
    // Without a shape the optimised variant is normally left out. If its control still holds a
    // result it is calculated again, since the display would otherwise show a result of the
    // earlier order.
    if (shape || !m_entry.calc().CalcXML(1).isEmpty())
        calculate(1, true);
    m_c.setIndex(u"AdvPB"_s, 50);
    if (!m_c.text(u"CB_R_PROD"_s).isEmpty())
        calculate(2, false);
    m_c.setIndex(u"AdvPB"_s, 70);
    DisplayCalcresults();
    m_c.setIndex(u"AdvPB"_s, 100);
}

void CalculationPage::CalcMDOCBClick(Side side)
{
    const QString own = side == Side::R ? u"CalcMDOCB_R"_s : u"CalcMDOCB_L"_s;
    m_c.setChecked(side == Side::R ? u"RMDM"_s : u"LMDM"_s, m_c.checked(own));
}

void CalculationPage::BTActivateMDMClick()
{
    // Evaluated before either switch is written. With only the right one on, the result is false
    // and both go off; a second click then turns both on.
    const bool on = !m_c.checked(u"RMDM"_s) && !m_c.checked(u"LMDM"_s);
    m_c.setChecked(u"RMDM"_s, on);
    m_c.setChecked(u"LMDM"_s, on);
}

// Fills the list each time the box is entered, because it depends on the lens codes at that
// moment. The first query finds the category of the ordered lenses, the second lists the lens
// types of that category. Without a catalogue or a match the list stays empty.
void CalculationPage::CB_R_PRODEnter()
{
    m_c.clearItems(u"CB_R_PROD"_s);
    DbConnection *catalogue = m_entry.catalogue();
    if (!catalogue)
        return;
    // The values stand in the order of the placeholders: right code, left code, then the set id
    // that lensTypeCondition may add.
    QVariantList values{m_c.text(u"RGlasC"_s), m_c.text(u"LGlasC"_s)};
    QString condition = lensTypeCondition(*catalogue, m_state.CFSF6id, values);
    QSqlQuery type = catalogue->exec(u"SELECT EINMEHRSTAERKEN FROM LENSTYPE WHERE ("_s
                                         + SameText(*catalogue, u"CODEGRUNDGLAS"_s) + u" OR "_s
                                         + SameText(*catalogue, u"CODEGRUNDGLAS"_s) + u')' + condition,
                                     values);
    if (!type.next())
        return;
    // The second statement starts with a fresh value list, so its condition has to be built again:
    // the call also appends the set id.
    values = {type.value(0)};
    condition = lensTypeCondition(*catalogue, m_state.CFSF6id, values);
    QSqlQuery products = catalogue->exec(
        u"SELECT BEZEICHNUNG, CODEGRUNDGLAS FROM LENSTYPE WHERE EINMEHRSTAERKEN = ?"_s + condition, values);
    QStringList items;
    // The tab divides the entry into columns; alternativeCode later takes the code from column 1.
    while (products.next())
        items.append(FieldAsTextAt(products, 0) + u'\t' + FieldAsTextAt(products, 1));
    m_c.setItems(u"CB_R_PROD"_s, items);
}

void CalculationPage::CB_R_PRODChange()
{
    const QString code = alternativeCode();
    DbConnection *catalogue = m_entry.catalogue();
    // Returns before the lists are cleared, so a text without a code leaves the diameters already
    // offered in place.
    if (code.isEmpty() || !catalogue)
        return;
    m_c.clearItems(u"CB_R_DM"_s);
    m_c.clearItems(u"CB_L_DM"_s);
    QVariantList values{code};
    const QString condition = lensTypeCondition(*catalogue, m_state.CFSF6id, values);
    // A diameter can have several ranges; grouping offers it once. No order is asked for, so the
    // sequence is the database's.
    QSqlQuery rows = catalogue->exec(u"SELECT DURCHMESSER FROM LENSRANGE WHERE "_s
                                         + SameText(*catalogue, u"CODEGRUNDGLAS"_s) + condition
                                         + u" GROUP BY DURCHMESSER"_s,
                                     values);
    QStringList diameters;
    while (rows.next())
        diameters.append(FieldAsTextAt(rows, 0));
    m_c.setItems(u"CB_R_DM"_s, diameters);
    m_c.setItems(u"CB_L_DM"_s, diameters);
}

QStringList CalculationPage::detailLines(int member) const
{
    const CalcControls &calc = m_entry.calc();
    // A control without a result yields this single line, and its properties are not read.
    if (calc.CalcXML(member).isEmpty())
        return {m_entry.tr(u"CALCDET_LBL024"_s)};
    const auto t = [this](const char *key) { return m_entry.tr(QString::fromLatin1(key)); };
    // Pads the captions to 26 characters so that the colons stand below each other.
    const auto p = [](const QString &text) { return PadRight(text, 26); };
    const auto f = [&](int dispid) { return FloatToStrFixed(calc.property(member, dispid).toDouble(), 6, 2); };
    const auto i = [&](int dispid) { return QString::number(calc.property(member, dispid).toInt()); };
    const auto s = [&](int dispid) { return calc.property(member, dispid).toString(); };
    // Builds the line of one edge position, such as value "mm", radius "mm /" and direction in
    // degrees; the three arguments are ids, which f and i read from the control.
    const auto edge = [&](const char *key, int value, int radius, int direction) {
        return p(t("CALCDET_LBL009") + u' ' + t(key)) + u':' + f(value) + u" mm "_s + t("CALCDET_LBL020") + u' '
               + f(radius) + u" mm / "_s + i(direction) + u"°"_s;
    };
    QStringList lines;
    lines.append(t(variants[member].titleKey) + u" ( Session Id : "_s + i(CalcSessionId) + u')');
    lines.append(p(t("CALCDET_LBL002")) + u':' + f(BoxingA) + u" mm / "_s + f(BoxingB) + u" mm / "_s
                 + f(BoxingDBL) + u" mm"_s);
    for (Side side : {Side::R, Side::L}) {
        const SideResults r = resultsOf(side);
        lines.append(QString());
        lines.append(p(t("CALCDET_LBL003") + u' ' + t(side == Side::R ? "CALCDET_LBL004" : "CALCDET_LBL021")) + u':');
        lines.append(p(t("CALCDET_LBL007")) + u": "_s + i(r.errorCode) + u'/' + s(r.errorMessage) + u'/'
                     + s(r.calcMessage));
        lines.append(p(t("CALCDET_LBL005")) + u':' + f(r.pd) + u" mm"_s);
        lines.append(p(t("CALCDET_LBL006")) + u':' + f(r.h) + u" mm"_s);
        lines.append(p(t("CALCDET_LBL008")) + u':' + f(r.ct) + u" mm"_s);
        lines.append(edge("CALCDET_LBL010", r.minValue, r.minRadius, r.minDirection));
        lines.append(edge("CALCDET_LBL011", r.maxValue, r.maxRadius, r.maxDirection));
        lines.append(p(t("CALCDET_LBL012")) + u':' + f(r.diameterMinimal) + u" mm"_s);
        lines.append(edge("CALCDET_LBL013", r.up, r.upRadius, r.upDirection));
        lines.append(edge("CALCDET_LBL014", r.down, r.downRadius, r.downDirection));
        lines.append(edge("CALCDET_LBL015", r.nasal, r.nasalRadius, r.nasalDirection));
        lines.append(edge("CALCDET_LBL016", r.temporal, r.temporalRadius, r.temporalDirection));
        lines.append(p(t("CALCDET_LBL017")) + u':' + f(r.blankCurveOut) + u" dpt"_s);
        lines.append(p(t("CALCDET_LBL018")) + u':' + f(r.weight) + u" g"_s);
    }
    return lines;
}

void CalculationPage::DetailsClick(int member)
{
    m_entry.dialogs().MoreCalcData(detailLines(member));
}
