/*
 * Lists supplier shapes from a FrameStore, previews the chosen one and hands over its shape tables
 * and measures through public fields. FormShow() resets those fields and reloads the store;
 * ListBox1Click() loads an item into the members, and showValues() copies them to the edit fields.
 * From then on the edits are the working copy: Rechnen() draws from the box edits, and
 * UebernehmenClick() reads the edits back into the members after a successful take-over. A caller
 * has to look at hasShape, since the dialog can also be accepted with no shape.
 */
#include "TShapeDB.h"
#include "ui_TShapeDB.h"

#include "FormTexts.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QPixmap>
#include <QShowEvent>

using namespace Qt::StringLiterals;

// A null store function falls back to FrameStore::forProgram. Members are initialised in the order
// of their declaration, so m_makeStore must be declared before m_store, whose initialiser calls
// it.
TShapeDB::TShapeDB(const TIniFile *ini, std::function<FrameStore()> store, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TShapeDB>())
    , m_ini(ini)
    , m_makeStore(store ? std::move(store) : std::function<FrameStore()>(&FrameStore::forProgram))
    , m_store(m_makeStore())
    , m_image(400, 260, QImage::Format_RGB32)
{
    setObjectName(u"ShapeDB"_s);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        connect(ui->ListBox1, &QListWidget::itemClicked, this, &TShapeDB::ListBox1Click);
        connect(ui->TrackBar1, &QSlider::valueChanged, this, &TShapeDB::Rechnen);
        connect(ui->Uebernehmen, &QPushButton::clicked, this, &TShapeDB::UebernehmenClick);
        connect(ui->Cancel, &QPushButton::clicked, this, &QDialog::reject);
    });
}

TShapeDB::~TShapeDB() = default;

void TShapeDB::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TShapeDB::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"SHAPEDB_CAPTION"_s));
    SetTranslatedTexts(this,
        { { u"Uebernehmen"_s, u"SHAPEDB_BTN01"_s }, { u"Cancel"_s, u"SHAPEDB_BTN02"_s },
            { u"Label1"_s, u"SHAPEDB_LABEL1"_s }, { u"Label2"_s, u"SHAPEDB_LABEL2"_s },
            { u"Label3"_s, u"SHAPEDB_LABEL3"_s }, { u"Label4"_s, u"SHAPEDB_LABEL4"_s },
            { u"Label5"_s, u"SHAPEDB_LABEL5"_s }, { u"Label6"_s, u"SHAPEDB_LABEL6"_s },
            { u"Label7"_s, u"SHAPEDB_LABEL7"_s } });
}

void TShapeDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TShapeDB::FormShow()
{
    if (!m_widgets->ensure())
        return;
    GetTranslations();
    ui->ListBox1->clear();
    // The list lines and the lookup in ListBox1Click() rely on the same loaded store, so the two
    // are renewed together.
    m_store = m_makeStore();
    m_store.load();
    ui->ListBox1->addItems(SupplierShapeLines(m_store));
    m_shapeDataOMA.clear();
    Boxing_A = Boxing_B = Boxing_Steg = R_PD = L_PD = R_H = L_H = 0;
    hasShape = false;
    ShapeName.clear();
    Shape_R = MakeShapeTable(1001);
    Shape_L = MakeShapeTable(1001);
    showValues();
    ui->Uebernehmen->setFocus();
}

void TShapeDB::showValues()
{
    const std::pair<QLineEdit *, double> edits[] = { { ui->EdBoxingA, Boxing_A }, { ui->EdBoxingB, Boxing_B },
        { ui->EdBoxingSteg, Boxing_Steg }, { ui->EDR_PD, R_PD }, { ui->EDL_PD, L_PD }, { ui->EDR_H, R_H },
        { ui->EDL_H, L_H } };
    for (const auto &[edit, value] : edits)
        edit->setText(FloatToStrFixed(value, 6, 2));
    // Draws from the edit texts, so it must follow the loop that sets them.
    Rechnen();
}

void TShapeDB::ListBox1Click()
{
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *item = ui->ListBox1->currentItem();
    if (!item)
        return;
    // The position in the store is derived from the line's text, not from its row.
    const FrameItem chosen = m_store.supplierItem(SupplierShapePosition(item->text()));
    m_shapeDataOMA = chosen.binaries.trimmed();
    ShapeName = chosen.framename;
    Boxing_A = StrToFloatSafe(chosen.boxingA);
    Boxing_B = StrToFloatSafe(chosen.boxingB);
    Boxing_Steg = StrToFloatSafe(chosen.steg);
    // True just for the value JA, ignoring case and surrounding blanks: " ja " counts, while a
    // missing key gives NEIN and a null m_ini gives false.
    const bool noPdAuto = m_ini
        && m_ini->ReadString(u"MAIN"_s, u"NOPDAUTO"_s, u"NEIN"_s).trimmed().compare(u"JA"_s, Qt::CaseInsensitive) == 0;
    // The four current values go in along with the box, and the returned ones replace them.
    const ShapePresets p = SupplierShapePresets(Boxing_A, Boxing_B, Boxing_Steg, noPdAuto, { R_PD, L_PD, R_H, L_H });
    R_PD = p.R_PD;
    L_PD = p.L_PD;
    R_H = p.R_H;
    L_H = p.L_H;
    showValues();
}

void TShapeDB::Rechnen()
{
    if (!m_widgets->ensure())
        return;
    DrawSupplierShape(m_image, m_shapeDataOMA, StrToFloatSafe(ui->EdBoxingA->text()),
        StrToFloatSafe(ui->EdBoxingB->text()), StrToFloatSafe(ui->EdBoxingSteg->text()), ui->TrackBar1->value());
    ui->Image1->setPixmap(QPixmap::fromImage(m_image));
}

void TShapeDB::UebernehmenClick()
{
    if (!m_widgets->ensure())
        return;
    // With no shape data the dialog closes as accepted without setting hasShape, and the typed
    // numbers are not copied to the members.
    if (m_shapeDataOMA.isEmpty()) {
        accept();
        return;
    }
    // Needs the item's own box in Boxing_A and Boxing_B beside the typed one, so these members
    // must not be overwritten before this call.
    const SupplierShapeTakeOver taken = TakeOverSupplierShape(m_shapeDataOMA, Boxing_A, Boxing_B,
        StrToFloatSafe(ui->EdBoxingA->text()), StrToFloatSafe(ui->EdBoxingB->text()));
    if (!taken.error.isEmpty()) {
        // no scale factor: the operator corrects the box or cancels
        MessageBox::show(MessageBox::Icon::Warning, windowTitle(), taken.error);
        return;
    }
    hasShape = true;
    Shape_R = taken.Shape_R;
    Shape_L = taken.Shape_L;
    Boxing_A = StrToFloatSafe(ui->EdBoxingA->text());
    Boxing_B = StrToFloatSafe(ui->EdBoxingB->text());
    Boxing_Steg = StrToFloatSafe(ui->EdBoxingSteg->text());
    R_PD = StrToFloatSafe(ui->EDR_PD->text());
    L_PD = StrToFloatSafe(ui->EDL_PD->text());
    R_H = StrToFloatSafe(ui->EDR_H->text());
    L_H = StrToFloatSafe(ui->EDL_H->text());
    accept();
}
