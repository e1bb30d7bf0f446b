/*
 * Lets the operator draw a lens outline by hand and turns it, with the typed box sizes, into a
 * shape for each side. Mouse events from the pad feed m_capture, from which drawOutline and
 * showQuality refresh the picture and the progress bar. Showing the dialog resets everything, and
 * BTSaveClick fills m_result only when DigitizeOutline accepts the drawing; Digitize then returns
 * that result. The widgets come from makeWidgets by way of m_widgets, so code that touches ui
 * calls ensure() first.
 */
#include "TDigitize.h"
#include "ui_TDigitize.h"

#include "FormTexts.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QButtonGroup>
#include <QPainter>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// Number of captured points at which the quality display stops counting.
constexpr int QualityPoints = 72;

} // namespace

TDigitize::TDigitize(const TIniFile *ini, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TDigitize>())
    , m_ini(ini)
    , m_side(new QButtonGroup(this))
    , m_interpolation(new QButtonGroup(this))
{
    setObjectName(u"Digitize"_s);
    // The constructor only hands over makeWidgets; until that has run, the pointers in ui are not
    // set.
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TDigitize::ensureWidgets()
{
    return m_widgets->ensure();
}

void TDigitize::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

// The button ids given here carry meaning: BTSaveClick reads side 0 as right and interpolation 0
// as polar.
void TDigitize::makeWidgets()
{
    ui->setupUi(this);
    m_side->addButton(ui->SideRGRechts, 0);
    m_side->addButton(ui->SideRGLinks, 1);
    m_interpolation->addButton(ui->RadioGroup1Polar, 0);
    m_interpolation->addButton(ui->RadioGroup1Karthesisch, 1);
    // With the group hidden, the interpolation stays at what the form file presets.
    ui->RadioGroup1->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->Image1->onPress = [this](QPoint at) { Image1MouseDown(at); };
    ui->Image1->onMove = [this](QPoint at) { Image1MouseMove(at); };
    ui->Image1->onRelease = [this] { Image1MouseUp(); };
    // The pad has just blanked its picture when it reports a resize, so the outline is drawn anew
    // from the captured points.
    ui->Image1->onResize = [this] { drawOutline(); };
    for (QLineEdit *edit : {ui->BoxingAED, ui->BoxingBED, ui->StegbreiteED}) {
        connect(edit, &QLineEdit::editingFinished, this, &TDigitize::BoxingEDExit);
        // eventFilter uses this to recompute the presets on focus loss as well.
        edit->installEventFilter(this);
    }
    connect(ui->BTSave, &QPushButton::clicked, this, &TDigitize::BTSaveClick);
    connect(ui->BTNew, &QPushButton::clicked, this, &TDigitize::BTNewClick);
    connect(ui->BTCancel, &QPushButton::clicked, this, &TDigitize::BTCancelClick);
}

// Defined here because deleting the owned Ui::TDigitize needs its complete type, which
// ui_TDigitize.h supplies.
TDigitize::~TDigitize() = default;

// exec() blocks until the dialog closes. Showing it has reset m_result, so a result from an
// earlier run cannot come back.
DigitizeResult TDigitize::Digitize()
{
    exec();
    return m_result;
}

const QImage &TDigitize::picture() const
{
    // The function returns a reference, so the empty image for missing widgets has to outlive the
    // call.
    static const QImage none;
    if (!m_widgets->ensure())
        return none;
    return ui->Image1->picture();
}

void TDigitize::GetTranslations()
{
    setWindowTitle(GetTranslation(u"DIGITIZE_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    SetTranslatedTexts(this, {{u"LBBoxing"_s, u"DIGITIZE_LABEL1"_s},
                              {u"LBStegbreite"_s, u"DIGITIZE_LABEL2"_s},
                              {u"Label1"_s, u"DIGITIZE_LABEL18"_s},
                              {u"SideRG"_s, u"DIGITIZE_LABEL7"_s},
                              {u"SideRGRechts"_s, u"DIGITIZE_LABEL8"_s},
                              {u"SideRGLinks"_s, u"DIGITIZE_LABEL9"_s},
                              {u"RLB"_s, u"DIGITIZE_LABEL3"_s},
                              {u"LLB"_s, u"DIGITIZE_LABEL4"_s},
                              {u"PDLB"_s, u"DIGITIZE_LABEL5"_s},
                              {u"HoeheLB"_s, u"DIGITIZE_LABEL6"_s},
                              {u"BTSave"_s, u"DIGITIZE_BTN01"_s},
                              {u"BTNew"_s, u"DIGITIZE_BTN02"_s},
                              {u"BTCancel"_s, u"DIGITIZE_BTN04"_s}});
    // Runs at every showing, so the side starts at left each time, while BTNewClick keeps the
    // operator's choice.
    ui->SideRGLinks->setChecked(true);
}

void TDigitize::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; a reset then would wipe the drawing in progress.
    if (!event->spontaneous())
        FormShow();
}

void TDigitize::FormShow()
{
    reset();
    GetTranslations();
}

// Clears the capture before the two display calls, which read the point count from it.
void TDigitize::reset()
{
    m_capture.reset();
    m_result = {};
    if (!m_widgets->ensure())
        return;
    for (QLineEdit *edit :
         {ui->BoxingAED, ui->BoxingBED, ui->StegbreiteED, ui->PDRED, ui->PDLED, ui->HRED, ui->HLED})
        edit->setText(u"0.0"_s);
    showQuality();
    drawOutline();
}

void TDigitize::BTNewClick()
{
    reset();
}

bool TDigitize::eventFilter(QObject *watched, QEvent *event)
{
    // a box edit left by a click on the drawing loses the focus too
    if (event->type() == QEvent::FocusOut)
        BoxingEDExit();
    return QDialog::eventFilter(watched, event);
}

void TDigitize::Image1MouseDown(QPoint)
{
    m_capture.press();
    showQuality();
}

void TDigitize::Image1MouseMove(QPoint at)
{
    if (!m_capture.isDrawing())
        return;
    const int before = m_capture.count();
    // The move that adds the first point redraws nothing, as a single point makes no line yet.
    if (!m_capture.move(at.x(), at.y()) || before == 0)
        return;
    drawOutline();
    showQuality();
}

void TDigitize::Image1MouseUp()
{
    m_capture.release();
}

void TDigitize::drawOutline()
{
    if (!m_widgets->ensure())
        return;
    DigitizerPad *pad = ui->Image1;
    // Has to come before the painter is created, since it may replace the image the painter would
    // be drawing on.
    pad->clearPicture();
    const int n = m_capture.count();
    if (n < 1)
        return;
    QPainter painter(&pad->picture());
    painter.setPen(QPen(Qt::black, 1));
    // drawPolygon joins the last point to the first, so the outline looks closed even while it is
    // being drawn.
    painter.drawPolygon(m_capture.points().data(), n);
    painter.end();
    pad->update();
}

void TDigitize::showQuality()
{
    if (!m_widgets->ensure())
        return;
    // Capped so that the bar stays at 72 however many points follow.
    const int n = std::min(m_capture.count(), QualityPoints);
    QProgressBar *bar = ui->AdvProgressBar1;
    bar->setValue(n);
    // the bar turns from red to yellow at half and to green at three quarters
    const int level = n * 4 >= QualityPoints * 3 ? 2 : n * 2 >= QualityPoints ? 1 : 0;
    // The style sheet is set only when the colour changes, not on each mouse move.
    if (level == m_qualityLevel)
        return;
    m_qualityLevel = level;
    const char *colours[] = {"#d03030", "#e0b000", "#2e9e2e"};
    bar->setStyleSheet(u"QProgressBar::chunk { background-color: %1; }"_s.arg(QLatin1String(colours[level])));
}

// Recomputes the four centring fields from the box sizes. Their present texts go in as well, and
// the order right PD, left PD, right height, left height must be the same on the way in and out.
void TDigitize::BoxingEDExit()
{
    if (!m_widgets->ensure())
        return;
    // Only "JA", in upper or lower case, turns the option on; a missing ini file or entry leaves
    // it off.
    const bool noPdAuto = m_ini
                          && m_ini->ReadString(u"MAIN"_s, u"NOPDAUTO"_s, u"NEIN"_s).trimmed().compare(
                                 u"JA"_s, Qt::CaseInsensitive) == 0;
    const auto texts =
        DigitizerPresets(StrToFloatSafe(ui->BoxingAED->text()), StrToFloatSafe(ui->BoxingBED->text()),
                         StrToFloatSafe(ui->StegbreiteED->text()), noPdAuto,
                         {ui->PDRED->text(), ui->PDLED->text(), ui->HRED->text(), ui->HLED->text()});
    ui->PDRED->setText(texts[0]);
    ui->PDLED->setText(texts[1]);
    ui->HRED->setText(texts[2]);
    ui->HLED->setText(texts[3]);
}

// Each refusal shows its message and returns before m_result is touched, so the dialog stays open
// with the drawing intact.
void TDigitize::BTSaveClick()
{
    if (!m_widgets->ensure())
        return;
    DigitizerInput input;
    input.boxWidth = StrToFloatSafe(ui->BoxingAED->text());
    input.boxHeight = StrToFloatSafe(ui->BoxingBED->text());
    input.bridge = StrToFloatSafe(ui->StegbreiteED->text());
    // checkedId() is -1 when no button is checked, which counts as left here and as cartesian
    // below.
    input.drawnRight = m_side->checkedId() == 0;
    input.cartesian = m_interpolation->checkedId() != 0;
    DigitizedShape shape = DigitizeOutline(m_capture, input);
    switch (shape.refusal) {
    case DigitizedShape::Refusal::ZeroBox:
        MessageBox::show(MessageBox::Icon::None, QString(), GetTranslation(u"DIGITIZE_MSG03"_s));
        return;
    case DigitizedShape::Refusal::TooFewPoints:
        MessageBox::show(MessageBox::Icon::None, QString(), GetTranslation(u"DIGITIZE_MSG04"_s));
        return;
    case DigitizedShape::Refusal::NoExtent:
        MessageBox::show(MessageBox::Icon::None, QString(), GetTranslation(u"DIGITIZE_MSG05"_s));
        return;
    case DigitizedShape::Refusal::None:
        break;
    }
    m_result.Shape_R = std::move(shape.Shape_R);
    m_result.Shape_L = std::move(shape.Shape_L);
    m_result.Boxing_A = input.boxWidth;
    m_result.Boxing_B = input.boxHeight;
    m_result.Boxing_Steg = input.bridge;
    // Infinite or NaN input becomes 0 in the four centring values.
    const auto number = [](const QLineEdit *edit) {
        const double value = StrToFloatSafe(edit->text());
        return std::isfinite(value) ? value : 0.0;
    };
    m_result.R_PD = number(ui->PDRED);
    m_result.L_PD = number(ui->PDLED);
    m_result.R_H = number(ui->HRED);
    m_result.L_H = number(ui->HLED);
    // Set after all values are in place, since callers get the whole struct back and this flag
    // marks a saved shape.
    m_result.hasShape = true;
    accept();
}

void TDigitize::BTCancelClick()
{
    m_result.hasShape = false;
    reject();
}
