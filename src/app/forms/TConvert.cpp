/*
 * Runs the old-data conversion from a modal dialog and shows its log and progress through signals
 * connected for the length of one run. Timer1 and Button1 lead to the same slot, and m_running
 * marks a run in progress: it stops a second start and keeps the dialog open meanwhile.
 */
#include "TConvert.h"

#include "ui_TConvert.h"

#include "ConversionSchema.h"
#include "Init.h"
#include "MemoLog.h"
#include "OldDataConversion.h"
#include "Translations.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

TConvert::TConvert(QWidget *parent)
    : QDialog(parent)
    , Timer1(new QTimer(this))
    , ui(std::make_unique<Ui::TConvert>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->ProgressBar2->setMaximum(ConversionSteps::Last);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TConvert::Button1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TConvert::Button1Click);
}

// Defined here, where Ui::TConvert is complete, because unique_ptr needs the full type to delete
// it.
TConvert::~TConvert() = default;

void TConvert::GetTranslations()
{
    setWindowTitle(GetTranslation(u"CONVERT_CAPTION"_s));
    ui->Label001->setText(GetTranslation(u"CONVERT_LBL001"_s));
}

void TConvert::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    GetTranslations();
    QDialog::showEvent(event);
}

void TConvert::Button1Click()
{
    // Makes the repeating timer fire once; otherwise it would start the conversion again after a
    // failed run.
    Timer1->stop();
    if (m_running)
        return;
    m_running = true;
    ui->Memo1->clear();
    ui->ProgressBar2->setValue(0);

    OldDataConversion conversion(Init::ProgramDir, Init::ConfigName);
    connect(&conversion, &OldDataConversion::memoLine, this,
        [this](const QString &text) { AddTimestampedMemoLine(text, ui->Memo1); });
    connect(&conversion, &OldDataConversion::overallProgress, ui->ProgressBar2, &QProgressBar::setValue);
    connect(&conversion, &OldDataConversion::rowsStarted, this, [this](int count) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a count of 0 gets the
        // range 0 to 1.
        ui->ProgressBar1->setRange(0, qMax(1, count));
        ui->ProgressBar1->setValue(0);
    });
    connect(&conversion, &OldDataConversion::rowDone, ui->ProgressBar1, &QProgressBar::setValue);
    const bool complete = conversion.run();
    m_running = false;
    if (complete)
        accept();
}

void TConvert::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so closeEvent's check alone would not hold the dialog
// open.
void TConvert::reject()
{
    if (!m_running)
        QDialog::reject();
}
