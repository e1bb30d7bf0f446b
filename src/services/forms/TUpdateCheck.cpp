/*
 * Drives the update check's window. Showing it starts Timer1, whose timeout runs m_check; the
 * check reports back through the private view methods, which fill the rows, the status and the
 * memo. A row reported as outdated shows its button, which opens the matching update window and
 * afterwards starts Timer1 again for a fresh check. Timer2 moves through the banners once
 * startBannerRotation is called. While m_checking is set, reject does not close the window and no
 * second check starts.
 */
#include "TUpdateCheck.h"

#include "Init.h"
#include "StepMarks.h"
#include "TImport.h"
#include "TOUpdate.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "WidgetsWhenShown.h"
#include "ui_TUpdateCheck.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

TUpdateCheck::TUpdateCheck(DbConnection &lensCatalogue, QWidget *parent)
    : QDialog(parent)
    , Timer1(new QTimer(this))
    , Timer2(new QTimer(this))
    , ui(std::make_unique<Ui::TUpdateCheck>())
    , m_check(lensCatalogue, *this)
    , m_open([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"TUpdateCheck"_s);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);
    Timer2->setObjectName(u"Timer2"_s);
    // Not single-shot, unlike Timer1: it fires every 5 seconds to bring up the next banner.
    Timer2->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TUpdateCheck::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TUpdateCheck::Timer2Timer);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        for (QLabel *mark : { ui->ImgSoftwareOK, ui->ImgSF6OK })
            mark->setPixmap(StepMarkPicture(true));
        for (QLabel *mark : { ui->ImgSoftwareNOK, ui->ImgSF6NOK })
            mark->setPixmap(StepMarkPicture(false));
        // Clicks on the picture reach Image1Click as mouse releases seen by eventFilter.
        ui->Image1->installEventFilter(this);
        connect(ui->Btn01, &QPushButton::clicked, this, &TUpdateCheck::Btn01Click);
        connect(ui->Btn02, &QPushButton::clicked, this, &TUpdateCheck::Btn02Click);
        connect(ui->Btn03, &QPushButton::clicked, this, &TUpdateCheck::Btn03Click);
        connect(ui->BTInfoUpdate, &QPushButton::clicked, this, &TUpdateCheck::BTInfoUpdateClick);
    });
}

TUpdateCheck::~TUpdateCheck() = default;

// Either pointer may be null; its button then does nothing. The windows are not owned here and
// must stay alive as long as the buttons can be used.
void TUpdateCheck::setUpdateWindows(TOUpdate *softwareUpdate, TImport *catalogueUpdate)
{
    m_softwareUpdate = softwareUpdate;
    m_catalogueUpdate = catalogueUpdate;
}

void TUpdateCheck::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TUpdateCheck::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TUpdateCheck::FormShow()
{
    if (!m_widgets->ensure())
        return;
    const bool byService = MainSetting(u"SWUPDATEMODE"_s, u"FTP"_s) == u"SOAP"_s;
    setWindowTitle(GetTranslation(u"UPDCHK_CAPTION"_s) + (byService ? u" (SOAP)"_s : QString()));
    ui->LBSWVersion->setText(GetTranslation(u"UPDCHK_LB001"_s));
    ui->LBSF6Version->setText(GetTranslation(u"UPDCHK_LB002"_s));
    ui->LBYourVersion->setText(GetTranslation(u"UPDCHK_LB003"_s));
    ui->LBOnlineVersion->setText(GetTranslation(u"UPDCHK_LB004"_s));
    ui->Btn01->setText(GetTranslation(u"UPDCHK_BT01"_s));
    ui->BTInfoUpdate->setText(GetTranslation(u"UPDCHK_BT02"_s));
    // its marks and its button follow the check, which never marks the row
    // while it is off
    const bool softwareRow = MainSetting(u"NOEXECHECK"_s, u"NEIN"_s) != u"JA"_s;
    for (QWidget *widget :
        std::initializer_list<QWidget *> { ui->LBSWVersion, ui->LBDateYourSoftware, ui->LBDateOnlineSoftware })
        widget->setVisible(softwareRow);
    Timer1->start();
}

void TUpdateCheck::Timer1Timer()
{
    Timer1->stop();
    // A timeout that arrives during a check is dropped, not kept for later.
    if (m_checking || !m_widgets->ensure())
        return;
    ui->Memo1->clear();
    m_check.run();
    // Asked after the run, so the button follows the PDF's presence as the check left it.
    ui->BTInfoUpdate->setVisible(QFile::exists(UpdateCheck::InformationPdfPath()));
    if (m_check.closeRequested())
        QDialog::reject();
}

void TUpdateCheck::Timer2Timer()
{
    // When there is no next banner, the picture and its link stay as they are.
    if (const TDisplayList *banner = m_check.banners().next())
        showBanner(*banner);
}

void TUpdateCheck::Btn01Click()
{
    // Only this button acknowledges the check; closing through reject does not.
    m_check.acknowledge();
    accept();
}

void TUpdateCheck::Btn02Click()
{
    if (!m_softwareUpdate)
        return;
    // Modus 1 holds for this one showing. exec returns when the update window has closed, and 0 is
    // then put back for other openers.
    m_softwareUpdate->setModus(1);
    m_softwareUpdate->exec();
    m_softwareUpdate->setModus(0);
    // A started updater ends the program, so a new check would be pointless. Otherwise the timer
    // has to be started by hand, because this window stayed visible and gets no new showEvent.
    if (!m_softwareUpdate->updaterStarted())
        Timer1->start();
}

void TUpdateCheck::Btn03Click()
{
    if (!m_catalogueUpdate)
        return;
    m_catalogueUpdate->setModus(1);
    m_catalogueUpdate->exec();
    m_catalogueUpdate->setModus(0);
    Timer1->start();
}

void TUpdateCheck::Image1Click()
{
    if (!m_link.isEmpty())
        m_open(QUrl(m_link));
}

void TUpdateCheck::BTInfoUpdateClick()
{
    const QString pdf = UpdateCheck::InformationPdfPath();
    // The PDF may have gone since the button was shown, so its presence is asked again.
    if (QFile::exists(pdf))
        m_open(QUrl::fromLocalFile(pdf));
}

// The window stays open while a check is under way.
void TUpdateCheck::reject()
{
    if (!m_checking)
        QDialog::reject();
}

bool TUpdateCheck::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only after setupUi, so ui->Image1 is set whenever an event of the
    // picture arrives. Releases of other mouse buttons go on to the base class.
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TUpdateCheck::setChecking(bool checking)
{
    m_checking = checking;
    if (m_widgets->ensure())
        ui->Btn01->setEnabled(!checking);
}

void TUpdateCheck::setStatus(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Panel3->setText(text);
    // Draws the text at once, so it can be seen even if the work that follows does not return to
    // the event loop.
    ui->Panel3->repaint();
}

void TUpdateCheck::addLine(const QString &text)
{
    if (!m_widgets->ensure())
        return;
    ui->Memo1->appendPlainText(text);
}

void TUpdateCheck::showRow(Row row, const UpdateRow &state)
{
    if (!m_widgets->ensure())
        return;
    // The flag picks one widget of each pair. An Outdated software row hides ImgSoftwareOK and
    // shows ImgSoftwareNOK and Btn02; a state that is neither UpToDate nor Outdated hides all
    // three.
    const bool software = row == Software;
    (software ? ui->LBDateYourSoftware : ui->LBDateYourSF6)->setText(state.yourDate);
    (software ? ui->LBDateOnlineSoftware : ui->LBDateOnlineSF6)->setText(state.onlineDate);
    (software ? ui->ImgSoftwareOK : ui->ImgSF6OK)->setVisible(state.state == UpdateRow::UpToDate);
    (software ? ui->ImgSoftwareNOK : ui->ImgSF6NOK)->setVisible(state.state == UpdateRow::Outdated);
    (software ? ui->Btn02 : ui->Btn03)->setVisible(state.state == UpdateRow::Outdated);
    (software ? ui->LBMessageSoftware : ui->LBMessageSF6)->setText(state.verdict);
}

// The banner is our own bitmap of the supplier's picture: it is read as a
// picture and nothing else.
void TUpdateCheck::showBanner(const TDisplayList &banner)
{
    if (!m_widgets->ensure())
        return;
    QImageReader reader(banner.Filename, "BMP");
    reader.setDecideFormatFromContent(false);
    const QImage picture = reader.read();
    // Fitted into the label with its proportions kept: a picture of 400 by 200 in a label of 200
    // by 200 becomes 200 by 100.
    ui->Image1->setPixmap(
        QPixmap::fromImage(picture.scaled(ui->Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_link = banner.URL;
    // Both branches set the tool tip and the cursor, so nothing of the previous banner's link
    // remains.
    if (m_link.isEmpty()) {
        ui->Image1->setToolTip(QString());
        ui->Image1->unsetCursor();
    } else {
        // The tool tip is rich text; escaping lets characters such as & and < in the link appear
        // as themselves.
        ui->Image1->setToolTip(u"<span>%1</span>"_s.arg(m_link.toHtmlEscaped()));
        ui->Image1->setCursor(Qt::PointingHandCursor);
    }
}

void TUpdateCheck::startBannerRotation()
{
    Timer2->start();
}
