/*
 * Shows an online validation step by step. Each showing sets the captions and starts Timer1, whose
 * timeout hands this dialog as the view, together with the request builder, to a temporary
 * OnlineValidation. Its reports arrive through reset, stepEnded and addLine, which touch the form
 * directly and so rely on the widgets that Timer1Timer has ensured.
 */
#include "TOnlineVali.h"

#include "StepMarks.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TOnlineVali.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

TOnlineVali::TOnlineVali(QWidget *parent)
    : QDialog(parent)
    , Timer1(new QTimer(this))
    , ui(std::make_unique<Ui::TOnlineVali>())
{
    setObjectName(u"TOnlineVali"_s);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TOnlineVali::Timer1Timer);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        for (QLabel *mark : { ui->ImgOK01, ui->ImgOK02, ui->ImgOK03, ui->ImgNOK01, ui->ImgNOK02, ui->ImgNOK03 }) {
            // Relies on the object names given by setupUi: "ImgOK02" begins with "ImgOK" and gets
            // the good mark, "ImgNOK02" does not.
            const bool ok = mark->objectName().startsWith(u"ImgOK"_s);
            mark->setPixmap(StepMarkPicture(ok));
            QSizePolicy policy = mark->sizePolicy();
            // A hidden mark keeps its place, so the layout does not jump when a step's result
            // appears.
            policy.setRetainSizeWhenHidden(true);
            mark->setSizePolicy(policy);
        }
    });
}

TOnlineVali::~TOnlineVali() = default;

void TOnlineVali::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TOnlineVali::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"ONLVALI_CAPTION"_s));
    ui->LBCheck01->setText(GetTranslation(u"ONLVALI_LABEL1"_s));
    ui->LBCheck02->setText(GetTranslation(u"ONLVALI_LABEL2"_s));
    ui->LBCheck03->setText(GetTranslation(u"ONLVALI_LABEL3"_s));
    for (QLabel *wait : { ui->LBWait01, ui->LBWait02, ui->LBWait03 })
        wait->setText(GetTranslation(u"ONLVALI_WAIT"_s));
    // Starting a running timer begins its 500 ms anew, so two quick showings still lead to one
    // run.
    Timer1->start();
}

void TOnlineVali::Timer1Timer()
{
    Timer1->stop();
    if (!m_widgets->ensure())
        return;
    // Without a builder the run gets one that returns an empty string, since calling an empty
    // std::function would throw.
    OnlineValidation(*this).run(m_build ? m_build : [] { return QString(); });
}

void TOnlineVali::reset()
{
    ui->Memo1->clear();
    for (QLabel *mark : { ui->ImgOK01, ui->ImgOK02, ui->ImgOK03, ui->ImgNOK01, ui->ImgNOK02, ui->ImgNOK03 })
        mark->setVisible(false);
    for (QLabel *wait : { ui->LBWait01, ui->LBWait02, ui->LBWait03 })
        wait->setText(GetTranslation(u"ONLVALI_WAIT"_s));
}

// Steps count from 1: step 2 with ok false hides ImgOK02, shows ImgNOK02 and empties LBWait02.
// Numbers outside 1 to 3 change nothing.
void TOnlineVali::stepEnded(int step, bool ok)
{
    QLabel *const okMarks[] = { ui->ImgOK01, ui->ImgOK02, ui->ImgOK03 };
    QLabel *const failedMarks[] = { ui->ImgNOK01, ui->ImgNOK02, ui->ImgNOK03 };
    QLabel *const waits[] = { ui->LBWait01, ui->LBWait02, ui->LBWait03 };
    if (step < 1 || step > 3)
        return;
    okMarks[step - 1]->setVisible(ok);
    failedMarks[step - 1]->setVisible(!ok);
    waits[step - 1]->clear();
}

void TOnlineVali::addLine(const QString &line)
{
    ui->Memo1->appendPlainText(line);
}

void TOnlineVali::processEvents()
{
    QCoreApplication::processEvents();
}
