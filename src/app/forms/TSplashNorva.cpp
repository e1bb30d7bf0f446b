/*
 * Shows a frameless splash window whose texts and pictures depend on the configured brand.
 * FormCreate() runs in the constructor, chooses a block number from the ini file and the install
 * settings, and stores the resulting texts and pictures in members without touching a label.
 * makeWidgets() copies those members into the form later, when the window is shown or when label()
 * or image() is called. A timeout of Timer1 closes the window.
 */
#include "TSplashNorva.h"

#include "Init.h"
#include "InstallSettings.h"
#include "MainWindowRules.h"
#include "Pictures.h"
#include "TIniFile.h"
#include "WidgetsWhenShown.h"
#include "ui_TSplashNorva.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kContactFirst = 9;
constexpr int kContactLast = 15;

// The branding settings of install.ini for a contact block: its lines
// (firm, address lines, telephone, e-mail, web) separated by "|".
QStringList blockLines(int block)
{
    // split() keeps empty parts, so a blank line holds its place and the lines after it keep their
    // labels.
    return InstallSettings::value(u"SplashBlock%1"_s.arg(block)).split(u'|');
}

} // namespace

TSplashNorva::TSplashNorva(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer1(new QTimer(this)), ui(std::make_unique<Ui::TSplashNorva>())
{
    setObjectName(u"SplashNorva"_s);
    setFixedSize(819, 615);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(4000);
    connect(Timer1, &QTimer::timeout, this, &TSplashNorva::Timer1Timer);
    // Needs the fixed size set above. An available area of 1920 x 1040 at the origin has its
    // centre at (959, 519); less the window's own (409, 307) this puts the corner at (550, 212).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
    // Has to run before the first ensure(), since makeWidgets() reads what it stores. It appends
    // to the lists, so a second call would double their entries.
    FormCreate();
}

TSplashNorva::~TSplashNorva() = default;

QLabel *TSplashNorva::label(int number) const
{
    m_widgets->ensure();
    // A number the form has no label for gives nullptr.
    return findChild<QLabel *>(u"Label%1"_s.arg(number));
}

QLabel *TSplashNorva::image(int number) const
{
    m_widgets->ensure();
    return findChild<QLabel *>(u"Image%1"_s.arg(number));
}

void TSplashNorva::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TSplashNorva::FormCreate()
{
    m_version = u"Version 3.0 - Build "_s + Init::BuildDate;
    setWindowTitle(BaseProgramTitle);
    m_title = BaseProgramTitle;

    const QString config = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"Config"_s, u"NORVA"_s) : u"NORVA"_s;
    const QString subConfig = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"SubConfig"_s, QString()) : QString();
    const QString block5 = InstallSettings::value(u"SplashBlock5SubConfig"_s);
    // Stays 0 for a config not matched below; then no contact lines, notice or pictures are
    // stored.
    int block = 0;
    // The matches are exact, including case. SubConfig only decides between 3 and 2 and between 5
    // and 4. Block 5 also needs a non-empty setting, so that two empty strings do not count as a
    // match.
    if (config == u"NORVA"_s)
        block = 1;
    else if (config == u"BRAVIK"_s)
        block = subConfig == u"YVQ"_s ? 3 : 2;
    else if (config == u"TOLMIK"_s)
        block = !block5.isEmpty() && subConfig == block5 ? 5 : 4;
    m_block = block;
    if (block == 0)
        return;

    const QStringList lines = blockLines(block);
    // value() gives an empty string past the end: a setting of three parts still yields seven
    // entries, the last four blank.
    for (int i = kContactFirst; i <= kContactLast; ++i)
        m_contact.append(lines.value(i - kContactFirst).trimmed());
    m_notice = InstallSettings::value(u"SplashNotice%1"_s.arg(block));

    const QSize leftPanel(449, 615);
    switch (block) {
    case 1:
    case 2: {
        // An existing logo file goes to Image7 and needs no size; otherwise a built-in picture of
        // 449 x 615 goes to Image5.
        const QString logo = QDir(Init::ProgramDir).filePath(u"LOGO.JPG"_s);
        if (QFileInfo(logo).isFile())
            m_pictures.append({7, logo, {}});
        else
            m_pictures.append({5, {}, leftPanel});
        break;
    }
    case 3: {
        // Replaces only the text of Label1; the window title stays BaseProgramTitle.
        const QString brandTitle = InstallSettings::value(u"SplashBrandTitle"_s);
        if (!brandTitle.isEmpty())
            m_title = brandTitle;
        const QStringList service = InstallSettings::value(u"SplashServiceBox"_s).split(u'|');
        for (int i = 1; i <= 4; ++i)
            m_service.append(service.value(i - 1).trimmed());
        m_pictures.append({7, {}, leftPanel});
        break;
    }
    case 4:
        m_pictures.append({6, {}, leftPanel});
        break;
    case 5:
        m_pictures.append({2, {}, QSize(450, 275)});
        m_pictures.append({3, {}, QSize(450, 275)});
        break;
    }
}

void TSplashNorva::makeWidgets()
{
    ui->setupUi(this);
    // Set again because setupUi() can write the form's own title.
    setWindowTitle(BaseProgramTitle);
    QFont title = ui->Label1->font();
    title.setPixelSize(19);
    title.setBold(true);
    ui->Label1->setFont(title);
    QFont firm = ui->Label9->font();
    firm.setPixelSize(13);
    firm.setBold(true);
    ui->Label9->setFont(firm);

    ui->Label2->setText(m_version);
    ui->Label1->setText(m_title);
    // Done for block 0 too, so the form's own texts do not show. It has to come before the notice
    // is put into Label3 below.
    for (int i = 3; i <= 8; ++i)
        findChild<QLabel *>(u"Label%1"_s.arg(i))->clear();
    if (m_block == 0)
        return;
    for (int i = kContactFirst; i <= kContactLast; ++i)
        findChild<QLabel *>(u"Label%1"_s.arg(i))->setText(m_contact.value(i - kContactFirst));
    ui->Label3->setText(m_notice);
    // The list holds four entries for block 3 and is empty otherwise, so the group box appears for
    // that block alone. Labels count from 1, the list from 0.
    for (int i = 1; i <= m_service.size(); ++i)
        findChild<QLabel *>(u"GroupBox1Line%1"_s.arg(i))->setText(m_service[i - 1]);
    if (!m_service.isEmpty())
        ui->GroupBox1->show();
    for (const Picture &picture : std::as_const(m_pictures)) {
        // An empty file name marks a built-in picture, made in the stored size.
        QPixmap pixmap = picture.file.isEmpty() ? Pictures::splash(picture.size) : QPixmap(picture.file);
        // a LOGO.JPG that cannot be read: the built-in picture
        int panel = picture.panel;
        if (pixmap.isNull() && !picture.file.isEmpty()) {
            pixmap = Pictures::splash(QSize(449, 615));
            panel = 5;
        }
        // Looked up after the fallback, which moves the picture from Image7 to Image5.
        QLabel *picturePanel = findChild<QLabel *>(u"Image%1"_s.arg(panel));
        picturePanel->setPixmap(pixmap);
        picturePanel->show();
    }
}

void TSplashNorva::Timer1Timer()
{
    // A QTimer repeats unless told otherwise, so it is stopped before the window closes.
    Timer1->stop();
    close();
}
