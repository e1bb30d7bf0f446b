#pragma once

// Stored order rows as the order entry's saving writes them (numbers bound
// as numbers, texts as the controls held them), and an order entry whose
// later pages record what the loading asks of them.

#include "CalcControls.h"
#include "FramePageStandIn.h"
#include "OrderEntryHarness.h"
#include "StoredOrderLoader.h"

#include <QVariantMap>

#include <memory>

namespace StoredOrderRows {

// An open lens order of both eyes without a shape: prescription, options,
// thickness requests, prisms, individual parameters, header texts.
inline QVariantMap PlainLensOrder(int auftnr = 501)
{
    using namespace Qt::StringLiterals;
    // The eyes differ in most values, so that mixed-up sides show: 100002 at 65 mm with sphere
    // -1.25 on the right, 200001 at 70 mm with sphere 2.5 and addition 2.0 on the left. KOMMTEXT
    // ends in a line break and BEMERKUNG has spaces around it, so a trimmed text can be told from
    // an untouched one.
    QVariantMap row = {
        {u"AUFTNR"_s, auftnr}, {u"STATUS"_s, u"O"_s}, {u"LIEFERANT"_s, u"NORVA"_s},
        {u"KOMMTEXT"_s, u"Müller;Hans\r\n"_s}, {u"KOMMNR"_s, u"K-17"_s}, {u"BEMERKUNG"_s, u"  Bitte eilig  "_s},
        {u"KOMMTEXT2"_s, u"Endkunde Meier"_s}, {u"DATUM"_s, u"18.12.2026"_s}, {u"ISDELETED"_s, 0},
        {u"RGLASCODE"_s, u"100002"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s}, {u"RDURCHM"_s, u"65"_s},
        {u"RDURCHM2"_s, u"60"_s}, {u"RSPHAERE"_s, -1.25}, {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90},
        {u"RADDITION"_s, 0.0}, {u"RP1_CODE"_s, u"P"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 270},
        {u"RP2_CODE"_s, u"P"_s}, {u"RP2_WERT"_s, 0.0}, {u"RP2_ACHSE"_s, 0}, {u"RRANDDICKE"_s, 0.0},
        {u"RMITTENDIC"_s, 2.2}, {u"RKURVE"_s, 4.25}, {u"RFARBZUSAT"_s, u"70%"_s},
        {u"LGLASCODE"_s, u"200001"_s}, {u"LGLASBEZ"_s, u"Gleitsicht Komfort"_s}, {u"LDURCHM"_s, u"70"_s},
        {u"LDURCHM2"_s, u""_s}, {u"LSPHAERE"_s, 2.5}, {u"LZYLINDER"_s, -0.75}, {u"LACHSE"_s, 95},
        {u"LADDITION"_s, 2.0}, {u"LP1_CODE"_s, u"D"_s}, {u"LP1_WERT"_s, 2.0}, {u"LP1_ACHSE"_s, 12},
        {u"LP2_CODE"_s, u"D"_s}, {u"LP2_WERT"_s, 0.0}, {u"LP2_ACHSE"_s, 0}, {u"LRANDDICKE"_s, 3.5},
        {u"LMITTENDIC"_s, 1.8}, {u"LKURVE"_s, 0.0},
        {u"PD_R"_s, 32.5}, {u"PD_L"_s, 31.5}, {u"H_R"_s, 20.0}, {u"H_L"_s, 21.0},
        {u"BOX_A"_s, 52.0}, {u"BOX_B"_s, 38.4}, {u"BOX_STEG"_s, 18.0},
        {u"RHSA"_s, 13.9}, {u"LHSA"_s, 14.1}, {u"RINKLINATION"_s, 8.0}, {u"LINKLINATION"_s, 7.5},
        {u"RWRAP"_s, 5.0}, {u"LWRAP"_s, 5.0}, {u"RINDPD"_s, 32.3}, {u"LINDPD"_s, 31.7},
        {u"RPROGLEN"_s, 16.0}, {u"LPROGLEN"_s, 18.0}, {u"RINAEHE"_s, -1.0}, {u"LINAEHE"_s, 40.0},
        {u"RIMITTE"_s, 2.5}, {u"LIMITTE"_s, -1.0}, {u"RIFERNE"_s, 0.0}, {u"LIFERNE"_s, 0.0},
        {u"RGRAVANG"_s, 0.0}, {u"LGRAVANG"_s, 0.0},
        {u"FRAMEMATERIAL"_s, u""_s}, {u"EDGINGPOLISH"_s, 0}, {u"SIZECORR"_s, 0.0},
        {u"GOODSPARTS"_s, u"4711"_s}, {u"TANCODE"_s, u""_s},
    };
    // Adds the drill columns as zeros, 2 sides by 6 holes by 5 parts, 60 in all. Hole 2 on the
    // left gives DP2_L_X, DP2_L_Y, DP2_L_X1, DP2_L_Y1 and DP2_L_DM.
    for (const QChar side : {u'R', u'L'}) {
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &part : {u"X"_s, u"Y"_s, u"X1"_s, u"Y1"_s, u"DM"_s})
                row.insert(u"DP%1_%2_%3"_s.arg(hole).arg(side).arg(part), 0.0);
        }
    }
    return row;
}

// Works on its own copy of the row. A key that is there is replaced and a new one added: a change
// of RACHSE to 45 turns the plain order's 90 into 45 and leaves the rest. Columns cannot be
// removed this way.
inline QVariantMap With(QVariantMap row, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace StoredOrderRows

// The calls the loading makes, in one list with the handlers it runs: every
// call of the later pages and the calculation controls first takes over the
// handlers run since the last one (ControlStore records them), then adds
// itself with the values it sees.
class LoadRecorder
{
public:
    // Recording is switched on here, so the recorder has to be made before the loading starts. It
    // keeps only a reference, and the controls must live as long as it is used.
    explicit LoadRecorder(ControlStore &controls)
        : m_c(controls)
    {
        m_c.setRecording(true);
    }
    // Handlers must be taken over before the call is appended; the other way round they would
    // stand behind a call they ran before.
    void add(const QString &call)
    {
        takeHandlers();
        m_calls.append(call);
    }
    // Not const, because handlers run after the last recorded call still have to be fetched;
    // otherwise the end of the loading would be missing. Asking again adds nothing twice.
    QStringList calls()
    {
        takeHandlers();
        return m_calls;
    }
    // The calls of those names (a call's name is the text before "(" or "[").
    QStringList callsOf(const QStringList &names)
    {
        QStringList picked;
        for (const QString &call : calls()) {
            // Cuts at the first "(" and then at the first "[", so BohrEnable(1) gives BohrEnable,
            // and a bracket inside a recorded text does no harm: FrameMaterialChange[a(b)|0] still
            // gives FrameMaterialChange. A handler's entry with neither sign is compared whole.
            const QString name = call.section(QLatin1Char('('), 0, 0).section(QLatin1Char('['), 0, 0);
            if (names.contains(name))
                picked.append(call);
        }
        return picked;
    }

private:
    void takeHandlers()
    {
        // Goes on where the last call stopped: with m_taken at 3 and five handlers run, entries 3
        // and 4 are copied and m_taken ends at 5.
        for (; m_taken < m_c.ran().size(); ++m_taken)
            m_calls.append(m_c.ran().at(m_taken));
    }
    ControlStore &m_c;
    QStringList m_calls;
    // Index of the first handler not copied yet. It never goes back, so the list behind ran() may
    // only grow while the recorder is in use.
    qsizetype m_taken = 0;
};

// The frame pages as the stand-in serves them, every call recorded with the
// controls it reads.
class RecordingFramePage final : public FramePageOps
{
public:
    RecordingFramePage(OrderEntryState &state, const TIniFile *ini, std::function<QString(const QString &)> tr,
                       LoadRecorder &recorder)
        : m_inner(state, ini, std::move(tr))
        , m_state(state)
        , m_log(recorder)
    {
    }
    // Passed on without a line of its own, as are SetDFROpt and SelectTreeNode.
    void Rechnen() override { m_inner.Rechnen(); }
    void SetDFROpt(const QString &r, const QString &l) override { m_inner.SetDFROpt(r, l); }
    void CBEdgingClick() override
    {
        m_log.add(QStringLiteral("CBEdgingClick[%1]").arg(m_state.controls.checked(QStringLiteral("CBEdging"))));
        m_inner.CBEdgingClick();
    }
    void BohrEnable(bool enable) override
    {
        m_log.add(QStringLiteral("BohrEnable(%1)").arg(enable));
        m_inner.BohrEnable(enable);
    }
    void FrameMaterialChange() override
    {
        m_log.add(QStringLiteral("FrameMaterialChange[%1|%2]").arg(text(u"FrameMaterial")).arg(m_state.DrillGrooved));
    }
    void EdgingTypeChange() override
    {
        m_log.add(QStringLiteral("EdgingTypeChange[") + text(u"EdgingType") + QLatin1Char(']'));
    }
    void BevelTypeChange() override
    {
        m_log.add(QStringLiteral("BevelTypeChange[") + text(u"BevelType") + QLatin1Char(']'));
    }
    void EdgingPosTypeChange() override
    {
        m_log.add(QStringLiteral("EdgingPosTypeChange[") + text(u"EdgingPosType") + QLatin1Char(']'));
    }
    void EdgingPosTypeValueChange() override
    {
        m_log.add(QStringLiteral("EdgingPosTypeValueChange[") + text(u"EdgingPosTypeValue") + QLatin1Char(']'));
    }
    void SetShapeFunctions() override { m_log.add(QStringLiteral("SetShapeFunctions[%1]").arg(m_state.Modus)); }
    void LoadCFList() override { m_log.add(QStringLiteral("LoadCFList")); }
    void TreeView1Change() override { m_log.add(QStringLiteral("TreeView1Change")); }
    void BTContinueCFClick() override { m_log.add(QStringLiteral("BTContinueCFClick")); }
    void SetCalcData() override { m_log.add(QStringLiteral("SetCalcData")); }
    void DisplayCalcresults() override { m_log.add(QStringLiteral("DisplayCalcresults")); }
    void SelectTreeNode(const QString &tree, const QDomElement &item) override { m_inner.SelectTreeNode(tree, item); }

private:
    QString text(const char16_t *name) const { return m_state.controls.text(QString::fromUtf16(name)); }
    FramePageStandIn m_inner;
    OrderEntryState &m_state;
    LoadRecorder &m_log;
};

// The calculation controls holding their values, every call recorded.
class RecordingCalc final : public CalcControls
{
public:
    explicit RecordingCalc(LoadRecorder &recorder)
        : m_log(recorder)
    {
    }
    // What start() puts into control 0. Being other than 0, it lets a test notice the reset in
    // setCalcXML. LoadingEntry calls start() while it is built, so a value changed later needs
    // another start().
    int ellipticalAtStart = 3;

    // Passed on without a line. Only setCalcXML, setElliptical and DrawCalc are recorded.
    void ClearCalculation(int control) override { m_inner.ClearCalculation(control); }
    // The reset to 0 goes straight to m_inner and leaves no line, so an Elliptical line in the
    // list comes from a caller. A caller that wants to keep the switch must read it before this
    // call and set it again afterwards.
    void setCalcXML(int control, const QString &xml) override
    {
        m_log.add(QStringLiteral("CalcXML(%1,%2)").arg(control).arg(xml));
        m_inner.setCalcXML(control, xml);
        // holding a result changes the switch, as the control does
        m_inner.setElliptical(control, 0);
    }
    QString CalcXML(int control) const override { return m_inner.CalcXML(control); }
    int Elliptical(int control) const override { return m_inner.Elliptical(control); }
    void setElliptical(int control, int value) override
    {
        m_log.add(QStringLiteral("Elliptical(%1,%2)").arg(control).arg(value));
        m_inner.setElliptical(control, value);
    }
    void DrawCalc(int control) override
    {
        m_log.add(QStringLiteral("DrawCalc(%1)").arg(control));
        m_inner.DrawCalc(control);
    }
    void setLanguageId(int control, const QString &languageId) override { m_inner.setLanguageId(control, languageId); }
    void setProperty(int control, int dispid, const QVariant &value) override
    {
        m_inner.setProperty(control, dispid, value);
    }
    QVariant property(int control, int dispid) const override { return m_inner.property(control, dispid); }
    void SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia, double toPosX,
                      double toPosY) override
    {
        m_inner.SetDrillhole(control, side, nr, posX, posY, dia, toPosX, toPosY);
    }
    void Calculate(int control) override { m_inner.Calculate(control); }
    // Goes past the recording setter, so the starting value does not look like a call of the
    // loading.
    void start() { m_inner.setElliptical(0, ellipticalAtStart); }

private:
    CalcControlsStandIn m_inner;
    LoadRecorder &m_log;
};

// An order entry on the harness whose later pages record, with the
// routines of other concerns registered as recording stand-ins under their
// names (GetTranslations also fills the thickness-request lists).
class LoadingEntry
{
public:
    // The harness has already made an entry, which is replaced here by one whose context leads to
    // the recorders. The recorders need the new entry's controls and state, while its context
    // needs the pages beforehand; the holders, empty at first, resolve this circle.
    explicit LoadingEntry(DbEngine engine = DbEngine::SQLite,
                          OrderEntryCatalogue::Kind kind = OrderEntryCatalogue::Kind::ZK4)
        : h(engine, kind)
    {
        using namespace Qt::StringLiterals;
        OrderEntryContext context = h.makeContext();
        // The log keeps the sequence and waitShown the present state: one showing and one hiding
        // leave two lines and waitShown false.
        context.showWait = [this](const QString &line1, const QString &line2) {
            waitLog.append(QStringLiteral("show ") + line1 + QStringLiteral(" / ") + line2);
            waitShown = true;
        };
        context.hideWait = [this] {
            waitLog.append(QStringLiteral("hide"));
            waitShown = false;
        };
        context.cursor = [this] { return cursorShape; };
        context.setCursor = [this](Qt::CursorShape shape) { cursorShape = shape; };
        // Only the address is taken, as inner is still null. The holders forward without a check,
        // so no page or calculation call may come before both inner objects are set below.
        context.frame = &frameHolder;
        context.calc = &calcHolder;
        // This assignment destroys the harness's first entry, and references to its controls or
        // state with it; h.c() and h.state() are therefore read only afterwards.
        h.entry = std::make_unique<OrderEntry>(context);
        recorder = std::make_unique<LoadRecorder>(h.c());
        frameHolder.inner = std::make_unique<RecordingFramePage>(
            h.state(), h.ini.get(), [this](const QString &k) { return h.tr(k); }, *recorder);
        calcHolder.inner = std::make_unique<RecordingCalc>(*recorder);
        calcHolder.inner->start();
        ControlStore &c = h.c();
        // Fills RThickType and LThickType with three items each. The first is empty, so index 1 is
        // INPUT_LBL009 and index 2 INPUT_LBL010.
        c.define(u"GetTranslations"_s, [this, &c] {
            for (const QChar side : {u'R', u'L'})
                c.setItems(side + u"ThickType"_s, {QString(), h.tr(u"INPUT_LBL009"_s), h.tr(u"INPUT_LBL010"_s)});
        });
        c.define(u"ResetFields"_s, [] {});
        c.define(u"SetIndivData"_s, [] {});
    }
    // The entry holds pointers to the two holders, which are declared after h and so are destroyed
    // before it. Left to the harness, the entry would outlive them; released here, it goes while
    // they still exist.
    ~LoadingEntry() { h.entry.reset(); }

    OrderEntryHarness h;
    std::unique_ptr<LoadRecorder> recorder;
    // The wait window's showings and hidings, and the mouse cursor (the
    // list's edit action shows the hourglass before the loading).
    QStringList waitLog;
    bool waitShown = false;
    Qt::CursorShape cursorShape = Qt::WaitCursor;

    ControlStore &c() { return h.c(); }
    OrderEntryState &state() { return h.state(); }
    RecordingCalc &calc() { return *calcHolder.inner; }

    // Stores the row and loads it as the list's edit action does.
    void store(const QVariantMap &row, const QString &table = QStringLiteral("AUFTRAEGE"))
    {
        h.catalogue.addOrder(row, table);
    }
    // Table and number must be set before the query is opened. For an archived order, store and
    // open both need the table ARCHIV, since each falls back to AUFTRAEGE.
    void open(int auftnr, const QString &table = QStringLiteral("AUFTRAEGE"))
    {
        h.state().QAuftrag.table = table;
        h.state().QAuftrag.auftnr = auftnr;
        h.state().QAuftrag.open(*h.catalogue.orders);
    }
    // Stops after the loading: unlike the harness's loadStored it does not call FormShow, so
    // nothing from the showing gets into the record. The row needs its AUFTNR, as a missing one
    // reads as 0.
    void load(const QVariantMap &row)
    {
        store(row);
        open(row.value(QStringLiteral("AUFTNR")).toInt());
        StoredOrderLoader(*h.entry).load();
    }

private:
    // The entry is made before the recorders that need its state.
    struct FrameHolder final : FramePageOps
    {
        std::unique_ptr<RecordingFramePage> inner;
        void Rechnen() override { inner->Rechnen(); }
        void SetDFROpt(const QString &r, const QString &l) override { inner->SetDFROpt(r, l); }
        void CBEdgingClick() override { inner->CBEdgingClick(); }
        void BohrEnable(bool e) override { inner->BohrEnable(e); }
        void FrameMaterialChange() override { inner->FrameMaterialChange(); }
        void EdgingTypeChange() override { inner->EdgingTypeChange(); }
        void BevelTypeChange() override { inner->BevelTypeChange(); }
        void EdgingPosTypeChange() override { inner->EdgingPosTypeChange(); }
        void EdgingPosTypeValueChange() override { inner->EdgingPosTypeValueChange(); }
        void SetShapeFunctions() override { inner->SetShapeFunctions(); }
        void LoadCFList() override { inner->LoadCFList(); }
        void TreeView1Change() override { inner->TreeView1Change(); }
        void BTContinueCFClick() override { inner->BTContinueCFClick(); }
        void SetCalcData() override { inner->SetCalcData(); }
        void DisplayCalcresults() override { inner->DisplayCalcresults(); }
        void SelectTreeNode(const QString &t, const QDomElement &i) override { inner->SelectTreeNode(t, i); }
    };
    struct CalcHolder final : CalcControls
    {
        std::unique_ptr<RecordingCalc> inner;
        void ClearCalculation(int c) override { inner->ClearCalculation(c); }
        void setCalcXML(int c, const QString &x) override { inner->setCalcXML(c, x); }
        QString CalcXML(int c) const override { return inner->CalcXML(c); }
        int Elliptical(int c) const override { return inner->Elliptical(c); }
        void setElliptical(int c, int v) override { inner->setElliptical(c, v); }
        void DrawCalc(int c) override { inner->DrawCalc(c); }
        void setLanguageId(int c, const QString &l) override { inner->setLanguageId(c, l); }
        void setProperty(int c, int id, const QVariant &v) override { inner->setProperty(c, id, v); }
        QVariant property(int c, int id) const override { return inner->property(c, id); }
        void SetDrillhole(int c, const QString &s, int n, double x, double y, double d, double x1, double y1) override
        {
            inner->SetDrillhole(c, s, n, x, y, d, x1, y1);
        }
        void Calculate(int c) override { inner->Calculate(c); }
    };
    FrameHolder frameHolder;
    CalcHolder calcHolder;
};
