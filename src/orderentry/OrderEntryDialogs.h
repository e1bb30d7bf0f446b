#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "ShapeDialogs.h"
#include "Window3D.h"

#include <functional>
#include <memory>
#include <utility>

// The modal dialogs the order-entry form opens, one call each: the caller
// fills the request, the dialog runs modally, the result says how it closed
// and what was chosen. The dialogs' forms implement it (installed by the
// program's form creation); tests answer through the stand-in.

struct EasyReklaResult
{
    bool accepted = false;
    QString EasyText; // the chosen complaint text
    QString RefOrder; // the reference order typed in the dialog
};

// The nine flags of the lens filter: materials organic, mineral,
// polycarbonate, Trivex; single vision, bifocal, trifocal, progressive,
// office.
struct LensFilterFlags
{
    bool Organisch = true, Mineralisch = true, Polycarbonat = true, Trivex = true;
    bool Einstaerken = true, Bifo = true, Trifo = true, Gleitsicht = true, Office = true;
    bool operator==(const LensFilterFlags &) const = default;
};

struct LensFilterResult
{
    bool accepted = false;
    LensFilterFlags flags;
};

// The lens advisor opened from the order entry with both prescriptions.
struct GlasberatungRequest
{
    QString RSphaere, RZylinder, RAddition, LSphaere, LZylinder, LAddition;
};

struct GlasberatungResult
{
    QString SelectedProdukt;     // lens code, empty when nothing was chosen
    QString SelectedDurchmesser;
};

// The measurements dialog opened from an individual tab: the tab shown and,
// for the free tab, the rows it asks for ("HSA", "PD", "VNW", "PL", "FSW",
// "OBJ", "INS"), whose flags the dialog sets; the flags of other rows keep
// what an earlier call set.
struct OrvexRequest
{
    int IndivTyp = 0;
    QStringList rows99;
};

struct OrvexResult
{
    bool accepted = false; // the operator took the measurement over
    QHash<QString, QString> fields; // the dialog's edit texts by name (EDRVD, EDFarPDR, ...)
    bool CBUseName = false, CBUseCustomerId = false, CBUseRX = false, CBUseShape = false;
    QString ShapeName; // empty, a standard shape name or "OMA"
    QString OMADATA;   // the measured tracer record as hex text
    double BoxingA = 0, BoxingB = 0, BoxingDBL = 0;

    QString text(const QString &field) const { return fields.value(field); }
};

// The price dialog's label texts by label name, and whether its row of the
// complete-frame offer shows.
struct PriceDialogTexts
{
    QHash<QString, QString> labels;
    bool completeFrameRow = false;
};

// How the copy dialog of a complete-spectacles order closed.
enum class CopyKBMBAnswer { CompleteSpectacles, LensesOnly, Cancel };

class OrderEntryDialogs
{
public:
    virtual ~OrderEntryDialogs() = default;

    // The complaint-text dialog.
    virtual EasyReklaResult EasyRekla() = 0;
    // The lens picker on the catalogue (or the data set) in use: the chosen
    // lens name, empty when none was chosen.
    virtual QString LensSelector(const QString &CFSF6id) = 0;
    // The lens filter, its boxes set from the flags.
    virtual LensFilterResult LensFilter(const LensFilterFlags &current) = 0;
    // The lens advisor in its order-entry mode.
    virtual GlasberatungResult Glasberatung(const GlasberatungRequest &request) = 0;
    // The dioptre picker with its range and the axis picker: the chosen
    // text, empty when none.
    virtual QString DptEntry(double fromValue, double toValue) = 0;
    virtual QString AxeEntry() = 0;
    // The frame search of the drill-hole database: the frame name chosen,
    // "" when closed without a choice, "CANCEL" when cancelled (also where
    // no dialog is made).
    virtual QString FrameSearch() { return QStringLiteral("CANCEL"); }
    // The measurements dialog; answers as cancelled where none is made.
    virtual OrvexResult Orvex(const OrvexRequest &request)
    {
        (void)request;
        return {};
    }
    // The price dialog with the texts, modal until its OK button.
    virtual void Preisinformation(const PriceDialogTexts &texts) { (void)texts; }
    // A new 3D window with its caption showing the scene file, not modal;
    // deleting the window closes and frees it. None where no window is made.
    virtual std::unique_ptr<Window3D> Show3D(const QString &caption, const QString &sceneFile)
    {
        (void)caption;
        (void)sceneFile;
        return {};
    }

    // The frame page's shape dialogs; each answers as cancelled where no
    // dialog is made. The ESSIBOX file dialog ("OMA Datei", *.oma) opens
    // in the folder given and gives the chosen file, empty when cancelled.
    virtual QString OpenESSIBOX(const QString &folder)
    {
        (void)folder;
        return {};
    }
    virtual FrameDBResult FrameDB(const FrameDBRequest &request)
    {
        (void)request;
        return {};
    }
    virtual DrawnShapeResult ShapeDB() { return {}; }
    virtual DrawnShapeResult Digitize() { return {}; }
    virtual ImportShapeResult ImportShapeFile() { return {}; }
    virtual ShapeModiResult ShapeModi(const ShapeModiRequest &request)
    {
        (void)request;
        return {};
    }
    // The window of further calculation data: its memo emptied, filled with
    // the lines, shown modally. Nothing where no window is made.
    virtual void MoreCalcData(const QStringList &lines) { (void)lines; }
    // The online-validation window, shown modally; its first step builds
    // the request with the builder. Nothing where no window is made.
    virtual void OnlineVali(const std::function<QString()> &buildRequest) { (void)buildRequest; }
    // The choice for a complete-spectacles order whose frame is out of
    // stock: 1 the lenses glazed in the shop's workshop, 2 remote edging
    // without the traced shape, 0 no choice (also where no dialog is made).
    virtual int KBOutOfStock() { return 0; }
    // The entries of the complaint-text dialog's list, as it lists them;
    // none where no dialog is made.
    virtual QStringList EasyReklaEntries() { return {}; }
    // The copy of a complete-spectacles order: with its frame, as lenses
    // only, or not at all (also where no dialog is made).
    virtual CopyKBMBAnswer CopyKBMB() { return CopyKBMBAnswer::Cancel; }
};

// Answers every dialog as cancelled, unless a test queued an answer, and
// records which dialogs were asked for.
class OrderEntryDialogsStandIn final : public OrderEntryDialogs
{
public:
    const QStringList &asked() const { return m_asked; }
    void queueEasyRekla(const EasyReklaResult &result) { m_easyRekla = result; }

    void queueLensSelector(const QString &name) { m_lensSelector = name; }
    void queueLensFilter(const LensFilterResult &result) { m_lensFilter = result; }
    void queueGlasberatung(const GlasberatungResult &result) { m_glasberatung = result; }
    // What the last requests carried.
    QString lastSelectorDataSet;
    LensFilterFlags lastFilterFlags;
    GlasberatungRequest lastGlasberatung;

    EasyReklaResult EasyRekla() override
    {
        m_asked.append(QStringLiteral("EasyRekla"));
        return std::exchange(m_easyRekla, {});
    }
    QString LensSelector(const QString &CFSF6id) override
    {
        m_asked.append(QStringLiteral("LensSelector"));
        lastSelectorDataSet = CFSF6id;
        return std::exchange(m_lensSelector, {});
    }
    LensFilterResult LensFilter(const LensFilterFlags &current) override
    {
        m_asked.append(QStringLiteral("LensFilter"));
        lastFilterFlags = current;
        return std::exchange(m_lensFilter, {});
    }
    void queuePicker(const QString &value) { m_picker = value; }
    QString DptEntry(double fromValue, double toValue) override
    {
        m_asked.append(QStringLiteral("DptEntry(%1,%2)").arg(fromValue).arg(toValue));
        return std::exchange(m_picker, {});
    }
    QString AxeEntry() override
    {
        m_asked.append(QStringLiteral("AxeEntry"));
        return std::exchange(m_picker, {});
    }
    GlasberatungResult Glasberatung(const GlasberatungRequest &request) override
    {
        m_asked.append(QStringLiteral("Glasberatung"));
        lastGlasberatung = request;
        return std::exchange(m_glasberatung, {});
    }

    void queueKBOutOfStock(int selection) { m_outOfStock = selection; }
    int KBOutOfStock() override
    {
        m_asked.append(QStringLiteral("KBOutOfStock"));
        return std::exchange(m_outOfStock, 0);
    }

    void queueFrameSearch(const QString &selected) { m_frameSearch = selected; }
    QString FrameSearch() override
    {
        m_asked.append(QStringLiteral("FrameSearch"));
        return std::exchange(m_frameSearch, QStringLiteral("CANCEL"));
    }

    // The texts of the last price dialog shown.
    PriceDialogTexts lastPrices;
    void Preisinformation(const PriceDialogTexts &texts) override
    {
        m_asked.append(QStringLiteral("Preisinformation"));
        lastPrices = texts;
    }

    void queueOrvex(const OrvexResult &result) { m_orvex = result; }
    OrvexRequest lastOrvex;
    OrvexResult Orvex(const OrvexRequest &request) override
    {
        m_asked.append(QStringLiteral("Orvex"));
        lastOrvex = request;
        return std::exchange(m_orvex, {});
    }

    // The 3D windows made, in order, each with whether it is still open.
    struct Shown3D
    {
        QString caption, sceneFile;
        bool open = true;
    };
    QList<std::shared_ptr<Shown3D>> shown3D;
    std::unique_ptr<Window3D> Show3D(const QString &caption, const QString &sceneFile) override
    {
        m_asked.append(QStringLiteral("Show3D"));
        auto shown = std::make_shared<Shown3D>(Shown3D{caption, sceneFile});
        shown3D.append(shown);
        struct Recorded final : Window3D
        {
            std::shared_ptr<Shown3D> shown;
            ~Recorded() override { shown->open = false; }
            void close() override { shown->open = false; }
        };
        auto window = std::make_unique<Recorded>();
        window->shown = shown;
        return window;
    }

    // The shape dialogs: a queued answer once, then cancelled again.
    void queueOpenESSIBOX(const QString &path) { m_essibox = path; }
    void queueFrameDB(const FrameDBResult &result) { m_frameDB = result; }
    void queueShapeDB(const DrawnShapeResult &result) { m_shapeDB = result; }
    void queueDigitize(const DrawnShapeResult &result) { m_digitize = result; }
    void queueImportShapeFile(const ImportShapeResult &result) { m_import = result; }
    void queueShapeModi(const ShapeModiResult &result) { m_shapeModi = result; }
    QString lastEssiboxFolder;
    FrameDBRequest lastFrameDB;
    ShapeModiRequest lastShapeModi;
    QString OpenESSIBOX(const QString &folder) override
    {
        m_asked.append(QStringLiteral("OpenESSIBOX"));
        lastEssiboxFolder = folder;
        return std::exchange(m_essibox, {});
    }
    FrameDBResult FrameDB(const FrameDBRequest &request) override
    {
        m_asked.append(QStringLiteral("FrameDB(%1)").arg(request.Modus));
        lastFrameDB = request;
        return std::exchange(m_frameDB, {});
    }
    DrawnShapeResult ShapeDB() override
    {
        m_asked.append(QStringLiteral("ShapeDB"));
        return std::exchange(m_shapeDB, {});
    }
    DrawnShapeResult Digitize() override
    {
        m_asked.append(QStringLiteral("Digitize"));
        return std::exchange(m_digitize, {});
    }
    ImportShapeResult ImportShapeFile() override
    {
        m_asked.append(QStringLiteral("ImportShapeFile"));
        return std::exchange(m_import, {});
    }
    ShapeModiResult ShapeModi(const ShapeModiRequest &request) override
    {
        m_asked.append(QStringLiteral("ShapeModi"));
        lastShapeModi = request;
        return std::exchange(m_shapeModi, {});
    }

    // The lines of the last detail window.
    QStringList lastMoreCalcData;
    void MoreCalcData(const QStringList &lines) override
    {
        m_asked.append(QStringLiteral("MoreCalcData"));
        lastMoreCalcData = lines;
    }

    // The request the last validation built.
    QString lastValidationRequest;
    void OnlineVali(const std::function<QString()> &buildRequest) override
    {
        m_asked.append(QStringLiteral("OnlineVali"));
        lastValidationRequest = buildRequest();
    }

    // The complaint texts the stand-in lists.
    QStringList easyReklaEntries;
    QStringList EasyReklaEntries() override
    {
        m_asked.append(QStringLiteral("EasyReklaEntries"));
        return easyReklaEntries;
    }
    void queueCopyKBMB(CopyKBMBAnswer answer) { m_copyKBMB = answer; }
    CopyKBMBAnswer CopyKBMB() override
    {
        m_asked.append(QStringLiteral("CopyKBMB"));
        return std::exchange(m_copyKBMB, CopyKBMBAnswer::Cancel);
    }

private:
    CopyKBMBAnswer m_copyKBMB = CopyKBMBAnswer::Cancel;
    QString m_essibox;
    int m_outOfStock = 0;
    FrameDBResult m_frameDB;
    DrawnShapeResult m_shapeDB, m_digitize;
    ImportShapeResult m_import;
    ShapeModiResult m_shapeModi;
    QStringList m_asked;
    EasyReklaResult m_easyRekla;
    QString m_lensSelector;
    LensFilterResult m_lensFilter;
    GlasberatungResult m_glasberatung;
    QString m_picker;
    OrvexResult m_orvex;
    QString m_frameSearch = QStringLiteral("CANCEL");
};
