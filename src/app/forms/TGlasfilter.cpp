/*
 * Lets the operator choose lens materials and kinds by check box and keeps the choice in plain
 * bool fields. setBoxes() puts states into the boxes, and SetzenClick() copies the boxes into the
 * fields; cancelling skips that copy, so the fields keep their former values. The boxes exist once
 * makeWidgets() has run setupUi(), so the methods that use them call ensure() first.
 */
#include "TGlasfilter.h"
#include "ui_TGlasfilter.h"

#include "Translations.h"
#include "WidgetsWhenShown.h"

using namespace Qt::StringLiterals;

TGlasfilter::TGlasfilter(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TGlasfilter>())
{
    setObjectName(u"TGlasfilter"_s);
    // CustomizeWindowHint drops Qt's default decorations and the title hint brings back the title
    // alone, so no close button is requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TGlasfilter::ensureWidgets()
{
    return m_widgets->ensure();
}

void TGlasfilter::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TGlasfilter::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->Setzen, &QPushButton::clicked, this, [this] {
        // The fields must be filled before accept(), which tells the caller that the choice is
        // made.
        SetzenClick();
        accept();
    });
    connect(ui->Abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

TGlasfilter::~TGlasfilter() = default;

void TGlasfilter::setBoxes(const QList<bool> &states)
{
    if (!m_widgets->ensure())
        return;
    // The order of this array is the meaning of the positions in states. A list of four sets
    // Organisch to Trivex and leaves the other five boxes alone; entries beyond nine are ignored.
    QCheckBox *boxes[] = {ui->CBOrganisch,   ui->CBMineralisch, ui->CBPolycarbonat, ui->CBTrivex, ui->CBEinstaerken,
                          ui->CBBifo,        ui->CBTrifo,       ui->CBGleitsicht,   ui->CBOffice};
    for (int i = 0; i < 9 && i < states.size(); ++i)
        boxes[i]->setChecked(states[i]);
}

void TGlasfilter::GetTranslations()
{
    setWindowTitle(GetTranslation(u"LENSFILTER_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    ui->GroupBox1->setTitle(GetTranslation(u"LENSFILTER_GB01"_s));
    ui->GroupBox2->setTitle(GetTranslation(u"LENSFILTER_GB02"_s));
    // The key numbers do not follow the box order: 08 and 09 belong to the third and fourth box.
    const std::pair<QCheckBox *, const char16_t *> boxes[] = {
        {ui->CBOrganisch, u"LENSFILTER_CHB01"},   {ui->CBMineralisch, u"LENSFILTER_CHB02"},
        {ui->CBPolycarbonat, u"LENSFILTER_CHB08"}, {ui->CBTrivex, u"LENSFILTER_CHB09"},
        {ui->CBEinstaerken, u"LENSFILTER_CHB03"}, {ui->CBBifo, u"LENSFILTER_CHB04"},
        {ui->CBTrifo, u"LENSFILTER_CHB05"},       {ui->CBGleitsicht, u"LENSFILTER_CHB06"},
        {ui->CBOffice, u"LENSFILTER_CHB07"}};
    for (const auto &[box, key] : boxes)
        box->setText(GetTranslation(QString::fromUtf16(key)));
    ui->Setzen->setText(GetTranslation(u"LENSFILTER_BT01"_s));
    ui->Abbrechen->setText(GetTranslation(u"LENSFILTER_BT02"_s));
}

void TGlasfilter::SetzenClick()
{
    if (!m_widgets->ensure())
        return;
    Organisch = ui->CBOrganisch->isChecked();
    Mineralisch = ui->CBMineralisch->isChecked();
    Polycarbonat = ui->CBPolycarbonat->isChecked();
    Trivex = ui->CBTrivex->isChecked();
    Einstaerken = ui->CBEinstaerken->isChecked();
    Bifo = ui->CBBifo->isChecked();
    Trifo = ui->CBTrifo->isChecked();
    Gleitsicht = ui->CBGleitsicht->isChecked();
    Office = ui->CBOffice->isChecked();
}

void TGlasfilter::showEvent(QShowEvent *event)
{
    GetTranslations();
    QDialog::showEvent(event);
}
