/*
 * Shows, searches, traces and saves frames with their drill holes, with Modus deciding which
 * controls are visible. FormShow() prepares each opening: it translates, resets, sets up the
 * tracer, reads the store and draws. Choosing a result line copies the frame into the public
 * fields and the drill grid, and Draw() renders the picture from both. A trace runs through
 * FrameTrace, which reaches the dialog by hooks and whose shape is copied back into the same
 * public fields. Methods that touch widgets first call ensure() on m_widgets or rely on a caller
 * that did, since makeWidgets() runs late.
 */
#include "TFrameDB.h"
#include "ui_TFrameDB.h"

#include "FormTexts.h"
#include "FrameDrawing.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "SiteTracerControl.h"
#include "TFrameData.h"
#include "TracerSetup.h"
#include "WidgetsWhenShown.h"
#include "WorkstationTracer.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QGuiApplication>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// These texts are the last part of the drill field names, so they must agree with the designer
// form.
const QString Axes[] = {u"X"_s, u"Y"_s, u"DM"_s, u"X1"_s, u"Y1"_s};
// Right before left: Draw() uses the index in this array to place the rows of a side.
const QChar Sides[] = {u'R', u'L'};

QString drillValue(const QString &text)
{
    return CommaToPoint(text).trimmed();
}

} // namespace

// The widgets wait for makeWidgets(), and so does the tracer when none is passed in; until then
// m_tracer may be null and m_trace is.
TFrameDB::TFrameDB(TIniFile *ini, FrameStore store, std::unique_ptr<TracerControl> tracer, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFrameDB>())
    , m_ini(ini)
    , m_store(std::move(store))
    , m_tracer(std::move(tracer))
    , m_frameData(new TFrameData(ini, Init::ComputerName, this))
{
    setObjectName(u"FrameDB"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

// The steps depend on each other: setupUi() creates the place for the site tracer, and FrameTrace
// is built on *m_tracer and m_store, so the tracer must be settled before it. In the header
// m_trace is declared after both, which means it is destroyed before them.
void TFrameDB::makeWidgets()
{
    ui->setupUi(this);
    if (!m_tracer) {
        auto site = std::make_unique<SiteTracerControl>();
        site->placeInto(ui->TqvQintra1);
        m_tracer = std::move(site);
    }
    FrameTrace::Hooks hooks;
    hooks.memo = [this](const QString &line) { ui->Memo1->appendPlainText(line); };
    hooks.message = [](const QString &caption, const QString &text) { MessageBox::information(caption, text); };
    hooks.tr = [](const QString &key) { return GetTranslation(key); };
    hooks.askFrameData = [this] { return m_frameData->ask(); };
    // Reads the grid when the hook is called, so edits made up to that moment count.
    hooks.drillHoles = [this] { return std::pair{gridSide(u'R'), gridSide(u'L')}; };
    hooks.reload = [this] { ReadXML(); };
    hooks.log = [](const QString &line) { WriteLog(u"Tracing FrameDB"_s, line); };
    m_trace = std::make_unique<FrameTrace>(*m_tracer, m_store, std::move(hooks));
    m_tracer->setTraceEventHandler(
        [this](int eventNo, const QString &eventText) { TqvQintraTraceEvent(eventNo, eventText); });
    connect(ui->TraceIt, &QPushButton::clicked, this, &TFrameDB::TraceItClick);
    ui->Image1->setFixedSize(FrameImageWidth, FrameImageHeight);
    connect(ui->Suchen, &QPushButton::clicked, this, &TFrameDB::SuchenClick);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, &TFrameDB::ListBox1Click);
    // Follows the keyboard as well as the mouse. Clearing the list reports row -1, which is
    // skipped. itemClicked is connected too because a click on the line that is already current
    // changes no row.
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ListBox1Click();
    });
    // Both signals report user input only. Code that sets the material text has to call
    // FrameMaterialChange() itself, as ListBox1Click() does.
    connect(ui->FrameMaterial, &QComboBox::textActivated, this, &TFrameDB::FrameMaterialChange);
    connect(ui->FrameMaterial->lineEdit(), &QLineEdit::textEdited, this, &TFrameDB::FrameMaterialChange);
    connect(ui->Loeschen, &QPushButton::clicked, this, &TFrameDB::LoeschenClick);
    connect(ui->Uebernehmen, &QPushButton::clicked, this, &TFrameDB::UebernehmenClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &TFrameDB::CancelClick);
    connect(ui->Speichern, &QPushButton::clicked, this, &TFrameDB::SpeichernClick);
    connect(ui->CopyLeft, &QPushButton::clicked, this, &TFrameDB::CopyLeftClick);
    connect(ui->CopyRight, &QPushButton::clicked, this, &TFrameDB::CopyRightClick);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TFrameDB::TrackBar1Change);
}

// The handler captures this, so it is taken off while the dialog still exists. m_tracer is null
// when none was passed in and the widgets were not made.
TFrameDB::~TFrameDB()
{
    if (m_tracer)
        m_tracer->setTraceEventHandler({});
}

void TFrameDB::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

TracerControl &TFrameDB::tracer() const
{
    // Without a tracer from the constructor, the object is created only along with the widgets.
    m_widgets->ensure();
    return *m_tracer;
}

// Runs on each FormShow(), so the installation state and the workstation's settings are taken anew
// every time.
void TFrameDB::configureTracer()
{
    const bool installed = m_tracer->installed();
    ui->TraceIt->setEnabled(installed);
    if (!installed) {
        const QString line = GetTranslation(u"FRAMEDB_MSG15"_s) + u' ' + m_tracer->unavailableReason();
        // The reason is added only if it is not already the last line, otherwise each opening
        // would repeat it. An empty memo splits into one empty string, so last() has an element.
        if (ui->Memo1->toPlainText().split(u'\n').last() != line)
            ui->Memo1->appendPlainText(line);
    }
    if (!m_ini)
        return;
    ApplyTracerSettings(*m_tracer, ReadWorkstationTracerSettings(*m_ini, Init::ComputerName, [](const QString &key) {
                            return Init::LanguageConnection ? TranslationsInEveryLanguage(*Init::LanguageConnection, key)
                                                            : QStringList();
                        }));
}

void TFrameDB::TraceItClick()
{
    if (!m_widgets->ensure())
        return;
    // Start() returns the reason for a refusal, or an empty string once the trace is under way;
    // results then arrive through TqvQintraTraceEvent().
    if (const QString refused = m_tracer->Start(); !refused.isEmpty())
        ui->Memo1->appendPlainText(refused);
}

void TFrameDB::TqvQintraTraceEvent(int eventNo, const QString &eventText)
{
    if (!m_widgets->ensure())
        return;
    // FrameTrace handles the event first, because the values copied below are its results. They
    // are taken over on event 9 alone; other events leave the public fields untouched.
    m_trace->TraceEvent(eventNo, eventText);
    if (eventNo != 9)
        return;
    ShapeData = m_trace->ShapeData;
    ShapeDataOMA = m_trace->ShapeDataOMA;
    Boxing_A = m_trace->Boxing_A;
    Boxing_B = m_trace->Boxing_B;
    Steg = m_trace->Steg;
}

// Builds the object name from its parts: hole 2, side L and axis X1 give "DP2_L_X1". The loops
// over the grid use the result without a null check, so the form needs a field for each hole, side
// and axis.
QLineEdit *TFrameDB::field(int hole, QChar side, const QString &axis) const
{
    return findChild<QLineEdit *>(u"DP"_s + QString::number(hole) + u'_' + side + u'_' + axis);
}

QCheckBox *TFrameDB::millingBox(int hole, QChar side) const
{
    // Here the side comes before the number: hole 3 on the left is "FL3".
    return findChild<QCheckBox *>(u"F"_s + side + QString::number(hole));
}

// Gives the captions for the keys INPUT_CB0101 to INPUT_CB0105 in the current language. The first
// is the one FrameMaterialChange() compares with.
QStringList TFrameDB::materialCaptions() const
{
    QStringList captions;
    for (int i = 1; i <= 5; ++i)
        captions.append(GetTranslation(u"INPUT_CB010"_s + QString::number(i)));
    return captions;
}

QHash<QString, QString> TFrameDB::drillEdits() const
{
    if (!m_widgets->ensure())
        return {};
    QHash<QString, QString> edits;
    for (QChar side : Sides)
        for (int hole = 1; hole <= FrameHolesPerSide; ++hole)
            for (const QString &axis : Axes)
                edits.insert(field(hole, side, axis)->objectName(), field(hole, side, axis)->text());
    return edits;
}

void TFrameDB::setDrillEdits(const QHash<QString, QString> &edits)
{
    if (!m_widgets->ensure())
        return;
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        // Names not on the form are skipped, and the prefix test keeps the map from writing to
        // line edits outside the drill grid. Fields the map does not name keep their text.
        if (auto *edit = findChild<QLineEdit *>(it.key()); edit && it.key().startsWith(u"DP"_s))
            edit->setText(it.value());
    }
}

QHash<QString, bool> TFrameDB::slotSwitches() const
{
    if (!m_widgets->ensure())
        return {};
    QHash<QString, bool> switches;
    for (QChar side : Sides)
        for (int hole = 1; hole <= FrameHolesPerSide; ++hole)
            switches.insert(millingBox(hole, side)->objectName(), millingBox(hole, side)->isChecked());
    return switches;
}

void TFrameDB::setSlotSwitches(const QHash<QString, bool> &switches)
{
    if (!m_widgets->ensure())
        return;
    for (QChar side : Sides)
        for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
            QCheckBox *box = millingBox(hole, side);
            // Goes by the boxes and not by the keys, so unknown names are ignored and boxes
            // missing from the map keep their state.
            if (switches.contains(box->objectName()))
                box->setChecked(switches.value(box->objectName()));
        }
}

QString TFrameDB::materialText() const
{
    if (!m_widgets->ensure())
        return {};
    return ui->FrameMaterial->currentText();
}

// Can be called before the first show, as ensure() makes the widgets. FormShow() keeps these texts
// only in Modus 2 or with ForKomplettbrille set; otherwise it empties both boxes.
void TFrameDB::presetFields(const QString &material, bool materialEnabled, const std::optional<QString> &name,
                            bool nameEnabled)
{
    if (!m_widgets->ensure())
        return;
    ui->FrameMaterial->setEditText(material);
    ui->FrameMaterial->setEnabled(materialEnabled);
    if (name)
        ui->CBFassungsname->setEditText(*name);
    ui->CBFassungsname->setEnabled(nameEnabled);
}

void TFrameDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrameDB::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"FRAMEDB_CAPTION"_s));
    QList<QPair<QString, QString>> keys;
    for (int i = 1; i <= 24; ++i)
        keys.append({u"Label"_s + QString::number(i), u"FRAMEDB_LBL"_s + IntToStrZero(i, 3)});
    // The position decides the key: Suchen takes FRAMEDB_BT01 and TraceIt, the eighth,
    // FRAMEDB_BT08. Reordering the array would swap the captions.
    const QString buttons[] = {u"Suchen"_s,    u"CopyLeft"_s, u"CopyRight"_s, u"Uebernehmen"_s,
                               u"Speichern"_s, u"Cancel"_s,   u"Loeschen"_s,  u"TraceIt"_s};
    for (int i = 0; i < 8; ++i)
        keys.append({buttons[i], u"FRAMEDB_BT0"_s + QString::number(i + 1)});
    keys.append({u"CBLFFrameDB"_s, u"FRAMEDB_CB01"_s});
    keys.append({u"CBKDFrameDB"_s, u"FRAMEDB_CB02"_s});
    SetTranslatedTexts(this, keys);
    ui->CopyLeft->setToolTip(GetTranslation(u"FRAMEDB_HINT01"_s));
    ui->CopyRight->setToolTip(GetTranslation(u"FRAMEDB_HINT02"_s));
    // Clearing and refilling an editable box changes its text, so what was entered or preset is
    // put back at the end.
    const QString text = ui->FrameMaterial->currentText();
    ui->FrameMaterial->clear();
    ui->FrameMaterial->addItems(materialCaptions());
    ui->FrameMaterial->setEditText(text);
}

// Also called by LoeschenClick() to start afresh while the dialog stays open. The texts are reset
// before ReadXML(), because refilling the pick lists preserves whatever the boxes hold.
void TFrameDB::FormShow()
{
    if (!m_widgets->ensure())
        return;
    GetTranslations();
    ui->CBFassungsmodell->setEditText(QString());
    ui->CBGroesse->setEditText(QString());
    ui->Fassungskommentar->clear();
    ui->ListBox1->clear();
    ui->Loeschen->setEnabled(false);
    ui->CBLFFrameDB->setVisible(true);
    ui->CBKDFrameDB->setVisible(true);

    if (Modus != 2 && !ForKomplettbrille) {
        ui->FrameMaterial->setEditText(QString());
        ui->CBFassungsname->setEditText(QString());
    }
    ui->Uebernehmen->setVisible(Modus == 1);
    ui->Speichern->setVisible(Modus == 2);
    ui->Suchen->setVisible(Modus != 2);
    ui->TraceIt->setVisible(Modus == 0);
    ui->ListBox1->setEnabled(Modus != 2);
    ui->Label6->setVisible(Modus == 1);
    ui->Label7->setVisible(Modus == 1);
    ui->Label23->setVisible(Modus == 0);
    ui->Memo1->setVisible(Modus == 0);
    ui->TqvQintra1->setVisible(Modus == 0 && m_tracer->installed()); // else the memo says why
    ui->CBLFFrameDB->setVisible(Modus != 2);
    ui->CBKDFrameDB->setVisible(Modus != 2);
    // In Modus 2 the shape set by the caller is what SpeichernClick() will store, so it must
    // survive. In the other modes a shape from an earlier opening would be drawn without a line
    // being chosen.
    if (Modus != 2) {
        ShapeData.clear();
        ShapeDataOMA.clear();
    }

    configureTracer();

    // The sixth hole appears only when MAIN/DRILL6 reads exactly "JA"; without an ini it stays
    // hidden. Hiding does not change the texts or the checks in that row.
    const bool sixth = m_ini && m_ini->ReadString(u"MAIN"_s, u"DRILL6"_s, u"NEIN"_s) == u"JA";
    ui->Label24->setVisible(sixth);
    for (QChar side : Sides) {
        for (const QString &axis : Axes)
            field(6, side, axis)->setVisible(sixth);
        millingBox(6, side)->setVisible(sixth);
    }

    ReadXML();
    Draw();
    if (Modus == 1)
        ui->Uebernehmen->setFocus();
    else
        ui->CBFassungsname->setFocus();
}

// Replaces the choices but not the entry, which may be free text that is not among the items.
void TFrameDB::setPickList(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

void TFrameDB::ReadXML()
{
    if (!m_widgets->ensure())
        return;
    m_store.load(Modus == 2);
    // An error does not end the method: the lists are filled with what the store holds. The log
    // gets the message too, since the memo is visible in Modus 0 only.
    if (!m_store.lastError().isEmpty()) {
        WriteLog(u"FrameDB"_s, m_store.lastError());
        ui->Memo1->appendPlainText(m_store.lastError());
    }
    setPickList(ui->CBFassungsname, m_store.frameNames());
    setPickList(ui->CBFassungsmodell, m_store.models());
    setPickList(ui->CBGroesse, m_store.sizes());
}

void TFrameDB::SuchenClick()
{
    if (!m_widgets->ensure())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ui->ListBox1->clear();
    // The list has just lost its selection, so there is nothing to delete until a line is chosen
    // again.
    ui->Loeschen->setEnabled(false);
    const FrameFilters filters{ui->CBFassungsname->currentText(), ui->CBFassungsmodell->currentText(),
                               ui->CBGroesse->currentText(), ui->Fassungskommentar->text(),
                               ui->FrameMaterial->currentText()};
    ui->ListBox1->addItems(FrameSearch(m_store, filters, materialCaptions(), ui->CBKDFrameDB->isChecked(),
                                       ui->CBLFFrameDB->isChecked()));
    // Override cursors form a stack, so each one set needs exactly one restore; a return added in
    // between would leave the wait cursor on.
    QGuiApplication::restoreOverrideCursor();
}

// The line's text is the only link back to the store, so its format must stay readable for
// ParseFrameListLine(). An item that is current but not selected counts as no choice.
std::optional<FrameListRef> TFrameDB::selectedLine() const
{
    const QListWidgetItem *item = ui->ListBox1->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return ParseFrameListLine(item->text());
}

void TFrameDB::showItemSide(const FrameDrillSide &holes, QChar side)
{
    for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
        // Holes count from 1 and the array from 0, so hole 1 is holes[0].
        const FrameDrillHole &h = holes[size_t(hole - 1)];
        millingBox(hole, side)->setChecked(h.milled);
        field(hole, side, u"X"_s)->setText(drillValue(h.x));
        field(hole, side, u"Y"_s)->setText(drillValue(h.y));
        field(hole, side, u"DM"_s)->setText(drillValue(h.diameter));
        // Without milling the second point has no use, so zeros are shown whatever the item
        // contains.
        field(hole, side, u"X1"_s)->setText(h.milled ? drillValue(h.x1) : u"0.00"_s);
        field(hole, side, u"Y1"_s)->setText(h.milled ? drillValue(h.y1) : u"0.00"_s);
    }
}

// A click beside the lines (nothing selected) changes nothing.
void TFrameDB::ListBox1Click()
{
    if (!m_widgets->ensure())
        return;
    const std::optional<FrameListRef> ref = selectedLine();
    if (!ref)
        return;
    // The position counts within one of two lists, customer or supplier, so the flag has to pick
    // the right one.
    const FrameItem item = ref->customer ? m_store.customerItem(ref->position) : m_store.supplierItem(ref->position);
    // An empty part still leaves its blank: "Alpha", no model and "52" give "Alpha", two blanks
    // and "52".
    Fassungsname = item.framename + u' ' + item.framemodel + u' ' + item.size;
    ShapeDataOMA = item.binaries;
    ShapeData = item.shape128;
    Boxing_A = item.boxingA;
    Boxing_B = item.boxingB;
    Steg = item.steg;
    DrillGrooved = item.drillgrooved == u"1";
    Frametype = item.framematerial;
    ui->FrameMaterial->setEditText(FrameMaterialCaption(item.framematerial, materialCaptions()));
    // Must come before the holes are filled in: for a material that is not drilled it sets all
    // grid fields to "0.0" and would wipe the item's values.
    FrameMaterialChange();
    if (item.hasRight)
        showItemSide(item.right, u'R');
    if (item.hasLeft)
        showItemSide(item.left, u'L');
    Draw();
    // Supplier lines enable the button as well; LoeschenClick() returns without action for them.
    ui->Loeschen->setEnabled(true);
}

void TFrameDB::FrameMaterialChange()
{
    if (!m_widgets->ensure())
        return;
    // Compares the displayed text with the first material caption, so the result depends on the
    // exact wording in the current language. It runs on each keystroke too, and text that differs
    // from the caption sets the fields to "0.0". The milling boxes are disabled but keep their
    // checks.
    const bool drilled = ui->FrameMaterial->currentText() == GetTranslation(u"INPUT_CB0101"_s);
    for (QChar side : Sides) {
        for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
            for (const QString &axis : Axes) {
                QLineEdit *edit = field(hole, side, axis);
                if (!drilled)
                    edit->setText(u"0.0"_s);
                edit->setEnabled(drilled);
            }
            millingBox(hole, side)->setEnabled(drilled);
        }
    }
}

void TFrameDB::LoeschenClick()
{
    if (!m_widgets->ensure())
        return;
    const std::optional<FrameListRef> ref = selectedLine();
    // Only the shop's own frames can be deleted; for a supplier line nothing happens.
    if (!ref || !ref->customer)
        return;
    // Fetched before the question, so that remove() receives the very frame the user was asked
    // about along with its position.
    const FrameItem shown = m_store.customerItem(ref->position);
    const QString question = GetTranslation(u"FRAMEDB_MSG07"_s) + u" \""_s + shown.framename + u"\" "_s
                             + GetTranslation(u"FRAMEDB_MSG08"_s);
    if (!MessageBox::question(GetTranslation(u"FRAMEDB_MSG09"_s), question, false))
        return;
    if (!m_store.remove(ref->position, shown)) {
        WriteLog(u"FrameDB"_s, m_store.lastError());
        MessageBox::warning(GetTranslation(u"FRAMEDB_MSG05"_s), GetTranslation(u"FRAMEDB_MSG06"_s));
    }
    // Runs after a failure too. It empties the result list, whose lines hold positions that may no
    // longer fit once a frame is gone, and reads the store again.
    FormShow();
}

void TFrameDB::UebernehmenClick()
{
    if (!m_widgets->ensure())
        return;
    MessageBox::information(GetTranslation(u"FRAMEDB_LBL006"_s), GetTranslation(u"FRAMEDB_LBL007"_s));
    // Nothing is copied here: ListBox1Click() has already put the chosen frame into the public
    // fields, which the caller reads after the dialog closes.
    accept();
}

void TFrameDB::CancelClick()
{
    if (!m_widgets->ensure())
        return;
    // The empty name tells the caller that no frame was taken; shape, box and drill fields keep
    // their last values.
    Fassungsname.clear();
    reject();
}

// The counterpart of showItemSide(), used for saving and for the trace hook. Decimal commas become
// points, and the second point is read even when the hole is not milled.
FrameDrillSide TFrameDB::gridSide(QChar side) const
{
    FrameDrillSide holes;
    for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
        FrameDrillHole &h = holes[size_t(hole - 1)];
        h.x = CommaToPoint(field(hole, side, u"X"_s)->text());
        h.y = CommaToPoint(field(hole, side, u"Y"_s)->text());
        h.diameter = CommaToPoint(field(hole, side, u"DM"_s)->text());
        h.x1 = CommaToPoint(field(hole, side, u"X1"_s)->text());
        h.y1 = CommaToPoint(field(hole, side, u"Y1"_s)->text());
        h.milled = millingBox(hole, side)->isChecked();
    }
    return holes;
}

void TFrameDB::SpeichernClick()
{
    if (!m_widgets->ensure())
        return;
    // A name is the one required entry; the other fields are stored as they are, empty or not.
    if (ui->CBFassungsname->currentText().isEmpty()) {
        MessageBox::information(GetTranslation(u"FRAMEDB_MSG03"_s), GetTranslation(u"FRAMEDB_MSG04"_s));
        return;
    }
    FrameItem item;
    item.framename = ui->CBFassungsname->currentText();
    item.framemodel = ui->CBFassungsmodell->currentText();
    item.size = ui->CBGroesse->currentText();
    item.comment = ui->Fassungskommentar->text();
    // The same pairing as in ListBox1Click(), the other way round: binaries belongs to
    // ShapeDataOMA and shape128 to ShapeData. Swapping one place alone would load saved shapes
    // into the wrong field.
    item.binaries = ShapeDataOMA;
    item.shape128 = ShapeData;
    item.framematerial = ui->FrameMaterial->currentText();
    item.boxingA = Boxing_A;
    item.boxingB = Boxing_B;
    item.steg = Steg;
    item.right = gridSide(u'R');
    item.left = gridSide(u'L');
    // Neither outcome closes the dialog, so after a failure the entries are still there for
    // another try.
    if (!m_store.append(item)) {
        WriteLog(u"FrameDB"_s, m_store.lastError());
        MessageBox::warning(GetTranslation(u"FRAMEDB_MSG05"_s), GetTranslation(u"FRAMEDB_MSG10"_s));
        return;
    }
    MessageBox::information(GetTranslation(u"FRAMEDB_MSG01"_s), GetTranslation(u"FRAMEDB_MSG02"_s));
}

// Overwrites one side of the grid with the other, milling checks included, and leaves the source
// side as it is.
void TFrameDB::copyDrillPoints(QChar from, QChar to)
{
    for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
        for (const QString &axis : Axes) {
            const QString source = field(hole, from, axis)->text();
            // The two sides mirror each other horizontally, so only X and X1 are converted; Y, Y1
            // and DM carry over unchanged.
            const bool mirrored = axis == u"X" || axis == u"X1";
            field(hole, to, axis)->setText(mirrored ? MirroredDrillX(source) : source);
        }
        millingBox(hole, to)->setChecked(millingBox(hole, from)->isChecked());
    }
    // Setting the fields does not redraw by itself, so the picture is updated once after the whole
    // side is copied.
    Draw();
}

void TFrameDB::CopyLeftClick()
{
    if (!m_widgets->ensure())
        return;
    copyDrillPoints(u'R', u'L');
}

void TFrameDB::CopyRightClick()
{
    if (!m_widgets->ensure())
        return;
    copyDrillPoints(u'L', u'R');
}

void TFrameDB::TrackBar1Change()
{
    if (!m_widgets->ensure())
        return;
    Draw();
}

// Builds the picture from the public shape and box fields, the grid and the zoom slider. Code that
// changes one of these has to call it to bring the picture up to date.
void TFrameDB::Draw()
{
    if (!m_widgets->ensure())
        return;
    FrameDrawingInput input;
    input.boxingA = Boxing_A;
    input.boxingB = Boxing_B;
    input.steg = Steg;
    input.shapeData = ShapeData;
    input.shapeDataOma = ShapeDataOMA;
    input.zoom = ui->TrackBar1->value();
    for (int s = 0; s < 2; ++s) {
        for (int hole = 1; hole <= FrameHolesPerSide; ++hole) {
            // The right side's rows come first, then the left's: right hole 1 is row 0 and left
            // hole 1 is row FrameHolesPerSide.
            FrameDrillRow &row = input.drill[size_t(s * FrameHolesPerSide + hole - 1)];
            // The texts go in as typed, without the comma conversion that gridSide() does.
            row.x = field(hole, Sides[s], u"X"_s)->text();
            row.y = field(hole, Sides[s], u"Y"_s)->text();
            row.dm = field(hole, Sides[s], u"DM"_s)->text();
            row.x1 = field(hole, Sides[s], u"X1"_s)->text();
            row.y1 = field(hole, Sides[s], u"Y1"_s)->text();
        }
    }
    ui->Image1->setPixmap(QPixmap::fromImage(Rechnen(input)));
}
