/*
 * Runs the order entry's dialogs by copying request values into a form, executing it and copying
 * the form's fields into a plain result. Each form comes from a std::function member that may be
 * unset or return null; the method then gives back a default result or a fixed cancel answer.
 * Those forms are not deleted here and may be reused, so leftovers of an earlier call matter
 * wherever a field is not written first. Show3D differs: it makes its own dialog, does not block,
 * and hands the ownership to the caller.
 */
#include "AppOrderEntryDialogs.h"

#include "TEasyRekla.h"
#include "TDigitize.h"
#include "TFassungssuche.h"
#include "TFrameDB.h"
#include "TGlasberatung.h"
#include "TGlas3D.h"
#include "TGlasfilter.h"
#include "TLensSelector.h"
#include "TORVEX.h"
#include "TOnlineVali.h"
#include "TShapeModi.h"
#include "TMoreCalcData.h"
#include "TKBOutOfStock.h"
#include "TCopyKBMB.h"
#include "TImportShapeFile.h"
#include "TShapeDB.h"
#include "TPreisinformation.h"
#include "TValuePicker.h"

#include <QApplication>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

QString AppOrderEntryDialogs::LensSelector(const QString &CFSF6id)
{
    // The function is tested before the call because calling an empty std::function throws; the
    // pointer it returns is then tested separately.
    TLensSelector *form = lensSelector ? lensSelector() : nullptr;
    if (!form)
        return {};
    form->CFSF6id = CFSF6id;
    form->exec();
    // The code returned by exec() is not looked at, so whatever the form leaves in SelectedItem is
    // the answer, also after a cancel.
    return form->SelectedItem;
}

LensFilterResult AppOrderEntryDialogs::LensFilter(const LensFilterFlags &current)
{
    TGlasfilter *form = lensFilter ? lensFilter() : nullptr;
    if (!form)
        return {};
    // The flags go in by position, here and in the result below; keep both lists in the same
    // order, since two swapped flags would still compile.
    form->setBoxes({current.Organisch, current.Mineralisch, current.Polycarbonat, current.Trivex,
                    current.Einstaerken, current.Bifo, current.Trifo, current.Gleitsicht, current.Office});
    // A cancel hands the caller's own flags back, so they survive even if the caller stores them
    // without looking at the first value.
    if (form->exec() != QDialog::Accepted)
        return {false, current};
    return {true,
            {form->Organisch, form->Mineralisch, form->Polycarbonat, form->Trivex, form->Einstaerken, form->Bifo,
             form->Trifo, form->Gleitsicht, form->Office}};
}

GlasberatungResult AppOrderEntryDialogs::Glasberatung(const GlasberatungRequest &request)
{
    TGlasberatung *form = lensAdvisor ? lensAdvisor() : nullptr;
    // ensureWidgets() must succeed before the edits and check boxes are reached through the form's
    // pointers; a failure counts as no form.
    if (!form || !form->ensureWidgets())
        return {};
    form->Modus = 1;
    form->RSphaere->setText(request.RSphaere);
    form->RZylinder->setText(request.RZylinder);
    form->RAddition->setText(request.RAddition);
    form->CheckBox1->setChecked(true);
    form->LSphaere->setText(request.LSphaere);
    form->LZylinder->setText(request.LZylinder);
    form->LAddition->setText(request.LAddition);
    form->CheckBox2->setChecked(true);
    form->exec();
    return {form->SelectedProdukt, form->SelectedDurchmesser};
}

void AppOrderEntryDialogs::Preisinformation(const PriceDialogTexts &texts)
{
    TPreisinformation *form = prices ? prices() : nullptr;
    if (!form || !form->ensureWidgets())
        return;
    // The keys are label names. A name the form does not know is skipped, and a label without an
    // entry keeps its present text.
    for (auto it = texts.labels.begin(); it != texts.labels.end(); ++it) {
        if (QLabel *label = form->label(it.key()))
            label->setText(it.value());
    }
    // Set on every call, in both directions, so that a row hidden for one order shows again for
    // the next.
    form->Panel3->setVisible(texts.completeFrameRow);
    form->exec();
}

void AppOrderEntryDialogs::MoreCalcData(const QStringList &lines)
{
    TMoreCalcData *form = moreCalcData ? moreCalcData() : nullptr;
    if (!form || !form->ensureWidgets())
        return;
    // Without the clear, the lines of an earlier call would stay above the new ones.
    form->Memo1->clear();
    for (const QString &line : lines)
        form->Memo1->appendPlainText(line);
    form->exec();
}

namespace {

// Shared by both pickers; a null picker gives an empty string, so callers may pass on a failed
// lookup.
QString runPicker(TValuePicker *picker)
{
    if (!picker)
        return {};
    // Read before exec(), because the opened picker takes the focus. The point is the field's top
    // right corner: a field 120 pixels wide at screen position (300, 200) puts the picker at (420,
    // 200). With no focused widget the picker is not moved.
    if (const QWidget *field = QApplication::focusWidget())
        picker->move(field->mapToGlobal(QPoint(field->width(), 0)));
    picker->exec();
    return picker->SelectedValue;
}

} // namespace

QString AppOrderEntryDialogs::DptEntry(double fromValue, double toValue)
{
    TValuePicker *picker = dioptrePicker ? dioptrePicker() : nullptr;
    // Guards only the two range fields; runPicker does its own null check.
    if (picker) {
        picker->FromValue = fromValue;
        picker->ToValue = toValue;
    }
    return runPicker(picker);
}

QString AppOrderEntryDialogs::AxeEntry()
{
    return runPicker(axisPicker ? axisPicker() : nullptr);
}

EasyReklaResult AppOrderEntryDialogs::EasyRekla()
{
    TEasyRekla *form = easyRekla ? easyRekla() : nullptr;
    // The order counts: the dialog runs only if there is a form, and the widgets are checked only
    // after it was accepted, just before Edit1 is read.
    if (!form || form->exec() != QDialog::Accepted || !form->ensureWidgets())
        return {};
    return {true, form->EasyText, form->Edit1->text()};
}

OrvexResult AppOrderEntryDialogs::Orvex(const OrvexRequest &request)
{
    TORVEX *form = orvex ? orvex() : nullptr;
    if (!form)
        return {};
    form->values.IndivTyp = request.IndivTyp;
    // A reference, so that the pointers in the table below write into the form's own flags and not
    // into a copy.
    Orvex::Flags99 &flags = form->values.flags;
    const std::pair<const char16_t *, bool *> rows[] = {
        {u"HSA", &flags.HSA_99}, {u"VNW", &flags.VNW_99}, {u"FSW", &flags.FSW_99}, {u"PD", &flags.PD_99},
        {u"INS", &flags.INS_99}, {u"OBJ", &flags.OBJ_99}, {u"PL", &flags.PL_99}};
    // Flags are only raised here; a row that the request does not name leaves its flag as the form
    // holds it.
    for (const auto &[row, flag] : rows) {
        if (request.rows99.contains(QString::fromUtf16(row)))
            *flag = true;
    }
    // This form ends with its own code TakeOver instead of Accepted; any other code returns the
    // default result.
    if (form->exec() != TORVEX::TakeOver)
        return {};
    OrvexResult result;
    result.accepted = true;
    // The texts are gathered by the dialog's own list of names, so a field added to that list
    // reaches the result without a change here.
    for (const QString &name : Orvex::Dialog::FieldNames())
        result.fields.insert(name, form->text(name));
    result.CBUseName = form->CBUseName->isChecked();
    result.CBUseCustomerId = form->CBUseCustomerId->isChecked();
    result.CBUseRX = form->CBUseRX->isChecked();
    result.CBUseShape = form->CBUseShape->isChecked();
    result.ShapeName = form->values.ShapeName;
    result.OMADATA = form->values.OMADATA;
    result.BoxingA = form->values.BoxingA;
    result.BoxingB = form->values.BoxingB;
    result.BoxingDBL = form->values.BoxingDBL;
    return result;
}

namespace {

// Owns the 3D dialog on behalf of the caller. The dialog may also have a Qt parent that deletes it
// first; the QPointer then turns null, so close() does nothing and the destructor deletes a null
// pointer, which is harmless.
class Glas3DWindow final : public Window3D
{
public:
    explicit Glas3DWindow(TGlas3D *dialog) : m_dialog(dialog) {}
    ~Glas3DWindow() override { delete m_dialog.data(); }
    void close() override
    {
        if (m_dialog)
            m_dialog->close();
    }

private:
    QPointer<TGlas3D> m_dialog;
};

} // namespace

// Returns while the dialog is still open, as show() does not block. The caller must keep the
// returned object for as long as the view should stay, because destroying it deletes the dialog.
std::unique_ptr<Window3D> AppOrderEntryDialogs::Show3D(const QString &caption, const QString &sceneFile)
{
    auto *dialog = new TGlas3D(owner3D ? owner3D() : nullptr, viewer3D);
    dialog->setWindowTitle(caption);
    dialog->ViewFile = sceneFile;
    dialog->show();
    return std::make_unique<Glas3DWindow>(dialog);
}

QString AppOrderEntryDialogs::FrameSearch()
{
    TFassungssuche *form = frameSearch ? frameSearch() : nullptr;
    // Answers with the text CANCEL and not with an empty string, unlike the other calls that
    // return text.
    if (!form)
        return QStringLiteral("CANCEL");
    // Cleared first so that the selection of an earlier search cannot be returned again.
    form->Selected.clear();
    form->exec();
    return form->Selected;
}

DrawnShapeResult AppOrderEntryDialogs::Digitize()
{
    TDigitize *form = digitizer ? digitizer() : nullptr;
    DrawnShapeResult result;
    if (!form)
        return result;
    const DigitizeResult drawn = form->Digitize();
    // Whether a shape was drawn decides alone, so accepted and hasShape are equal here. ShapeName
    // is not filled; only ShapeDB supplies one.
    result.accepted = drawn.hasShape;
    result.hasShape = drawn.hasShape;
    if (!drawn.hasShape)
        return result;
    result.Shape_R = drawn.Shape_R;
    result.Shape_L = drawn.Shape_L;
    result.Boxing_A = drawn.Boxing_A;
    result.Boxing_B = drawn.Boxing_B;
    result.Boxing_Steg = drawn.Boxing_Steg;
    result.R_PD = drawn.R_PD;
    result.L_PD = drawn.L_PD;
    result.R_H = drawn.R_H;
    result.L_H = drawn.L_H;
    return result;
}

FrameDBResult AppOrderEntryDialogs::FrameDB(const FrameDBRequest &request)
{
    TFrameDB *form = frameDB ? frameDB() : nullptr;
    FrameDBResult result;
    if (!form)
        return result;
    form->Modus = request.Modus;
    form->ForKomplettbrille = request.ForKomplettbrille;
    // A nullopt says that no frame name is given, which an empty string could not tell apart from
    // a name that is empty.
    form->presetFields(request.FrameMaterial, request.FrameMaterialEnabled,
                       request.setFassungsname ? std::optional<QString>(request.CBFassungsname) : std::nullopt,
                       request.CBFassungsnameEnabled);
    // Only mode 2 hands over the current shape, drill and slot values; in other modes the form
    // keeps what it holds.
    if (request.Modus == 2) {
        form->ShapeDataOMA = request.ShapeDataOMA;
        form->ShapeData = request.ShapeData;
        form->Boxing_A = request.Boxing_A;
        form->Boxing_B = request.Boxing_B;
        form->Steg = request.Steg;
        form->setDrillEdits(request.drillEdits);
        form->setSlotSwitches(request.slotSwitches);
    }
    result.accepted = form->exec() == QDialog::Accepted;
    // Filled after a cancel too, so the caller must check accepted before taking over any of these
    // values.
    result.ShapeDataOMA = form->ShapeDataOMA;
    result.ShapeData = form->ShapeData;
    result.Boxing_A = form->Boxing_A;
    result.Boxing_B = form->Boxing_B;
    result.Steg = form->Steg;
    result.FrameMaterial = form->materialText();
    result.Fassungsname = form->Fassungsname;
    result.DrillGrooved = form->DrillGrooved;
    result.drillEdits = form->drillEdits();
    result.slotSwitches = form->slotSwitches();
    return result;
}

ShapeModiResult AppOrderEntryDialogs::ShapeModi(const ShapeModiRequest &request)
{
    TShapeModi *form = shapeModi ? shapeModi() : nullptr;
    ShapeModiResult result;
    if (!form)
        return result;
    const ShapeSizerResult sized = form->Modify(request.ShapeDataOMA, request.BoxingA, request.BoxingB);
    result.accepted = sized.accepted;
    // On a cancel the shape from the request is not copied back; the caller has to keep its own.
    if (!sized.accepted)
        return result;
    result.ShapeDataOMA = sized.ShapeDataOMA;
    result.BoxingA = sized.BoxingA;
    result.BoxingB = sized.BoxingB;
    result.SizingMode = sized.SizingMode;
    result.NewSizeUpper = sized.NewSizeUpper;
    result.NewSizeLower = sized.NewSizeLower;
    result.NewSizeNasahl = sized.NewSizeNasahl;
    result.NewSizeTemporal = sized.NewSizeTemporal;
    return result;
}

ImportShapeResult AppOrderEntryDialogs::ImportShapeFile()
{
    TImportShapeFile *form = importShapeFile ? importShapeFile() : nullptr;
    ImportShapeResult result;
    if (!form)
        return result;
    // No accepted flag is set here; the caller has to judge by the fields that Import() returned.
    const ShapeFileResult taken = form->Import();
    result.ShapeDataOMA = taken.ShapeDataOMA;
    result.BoxingA = taken.BoxingA;
    result.BoxingB = taken.BoxingB;
    result.Stegbreite = taken.Stegbreite;
    result.HasHoles = taken.HasHoles;
    result.R_Drillholes = taken.R_Drillholes;
    result.L_Drillholes = taken.L_Drillholes;
    result.OMA_FTyp = taken.OMA_FTyp;
    result.OMA_ETyp = taken.OMA_ETyp;
    return result;
}

DrawnShapeResult AppOrderEntryDialogs::ShapeDB()
{
    TShapeDB *form = shapeDB ? shapeDB() : nullptr;
    DrawnShapeResult result;
    if (!form)
        return result;
    const bool accepted = form->exec() == QDialog::Accepted;
    // Both conditions are needed: accepting without a shape counts as a cancel, and a shape the
    // form still holds is ignored when the dialog was rejected.
    result.accepted = accepted && form->hasShape;
    result.hasShape = result.accepted;
    if (!result.hasShape)
        return result;
    result.Shape_R = form->Shape_R;
    result.Shape_L = form->Shape_L;
    result.Boxing_A = form->Boxing_A;
    result.Boxing_B = form->Boxing_B;
    result.Boxing_Steg = form->Boxing_Steg;
    result.R_PD = form->R_PD;
    result.L_PD = form->L_PD;
    result.R_H = form->R_H;
    result.L_H = form->L_H;
    result.ShapeName = form->ShapeName;
    return result;
}

void AppOrderEntryDialogs::OnlineVali(const std::function<QString()> &buildRequest)
{
    TOnlineVali *form = onlineVali ? onlineVali() : nullptr;
    if (!form)
        return;
    form->setRequestBuilder(buildRequest);
    form->exec();
    // The builder is needed only while the dialog runs. Emptying it keeps the form from holding a
    // callback whose captured data may be gone after this call.
    form->setRequestBuilder({});
}

int AppOrderEntryDialogs::KBOutOfStock()
{
    TKBOutOfStock *form = outOfStock ? outOfStock() : nullptr;
    if (!form)
        return 0;
    form->exec();
    return form->Selection;
}

QStringList AppOrderEntryDialogs::EasyReklaEntries()
{
    TEasyRekla *form = easyRekla ? easyRekla() : nullptr;
    QStringList entries;
    // The dialog is not shown here, so the widgets must be ensured before ListBox1 can be read.
    if (!form || !form->ensureWidgets())
        return entries;
    for (int i = 0; i < form->ListBox1->count(); ++i)
        entries << form->ListBox1->item(i)->text();
    return entries;
}

CopyKBMBAnswer AppOrderEntryDialogs::CopyKBMB()
{
    TCopyKBMB *form = copyKBMB ? copyKBMB() : nullptr;
    if (!form)
        return CopyKBMBAnswer::Cancel;
    switch (form->exec()) {
    case TCopyKBMB::Yes:
        return CopyKBMBAnswer::CompleteSpectacles;
    case TCopyKBMB::No:
        return CopyKBMBAnswer::LensesOnly;
    // Every other code, such as the one from closing the window, counts as a cancel.
    default:
        return CopyKBMBAnswer::Cancel;
    }
}
