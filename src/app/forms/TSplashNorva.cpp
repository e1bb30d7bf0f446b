#include "TSplashNorva.h"

#include "Init.h"
#include "InstallSettings.h"
#include "MainWindowRules.h"
#include "Pictures.h"
#include "TIniFile.h"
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
    return InstallSettings::value(u"SplashBlock%1"_s.arg(block)).split(u'|');
}

} // namespace

TSplashNorva::TSplashNorva(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer1(new QTimer(this)), ui(std::make_unique<Ui::TSplashNorva>())
{
    ui->setupUi(this);
    setFixedSize(819, 615);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(4000);
    connect(Timer1, &QTimer::timeout, this, &TSplashNorva::Timer1Timer);
    QFont title = ui->Label1->font();
    title.setPixelSize(19);
    title.setBold(true);
    ui->Label1->setFont(title);
    QFont firm = ui->Label9->font();
    firm.setPixelSize(13);
    firm.setBold(true);
    ui->Label9->setFont(firm);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TSplashNorva::~TSplashNorva() = default;

QLabel *TSplashNorva::label(int number) const
{
    return findChild<QLabel *>(u"Label%1"_s.arg(number));
}

QLabel *TSplashNorva::image(int number) const
{
    return findChild<QLabel *>(u"Image%1"_s.arg(number));
}

void TSplashNorva::FormCreate()
{
    ui->Label2->setText(u"Version 3.0 - Build "_s + Init::BuildDate);
    setWindowTitle(BaseProgramTitle);
    ui->Label1->setText(BaseProgramTitle);
    for (int i = 3; i <= 8; ++i)
        label(i)->clear();

    const QString config = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"Config"_s, u"NORVA"_s) : u"NORVA"_s;
    const QString subConfig = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"SubConfig"_s, QString()) : QString();
    const QString block5 = InstallSettings::value(u"SplashBlock5SubConfig"_s);
    int block = 0;
    if (config == u"NORVA"_s)
        block = 1;
    else if (config == u"BRAVIK"_s)
        block = subConfig == u"YVQ"_s ? 3 : 2;
    else if (config == u"TOLMIK"_s)
        block = !block5.isEmpty() && subConfig == block5 ? 5 : 4;
    if (block == 0)
        return;

    const QStringList lines = blockLines(block);
    for (int i = kContactFirst; i <= kContactLast; ++i)
        label(i)->setText(lines.value(i - kContactFirst).trimmed());
    ui->Label3->setText(InstallSettings::value(u"SplashNotice%1"_s.arg(block)));

    const auto fill = [this](int number, const QPixmap &picture) {
        QLabel *picturePanel = image(number);
        picturePanel->setPixmap(picture);
        picturePanel->show();
    };
    const QSize leftPanel(449, 615);
    switch (block) {
    case 1:
    case 2: {
        const QString logo = QDir(Init::ProgramDir).filePath(u"LOGO.JPG"_s);
        const QPixmap file = QFileInfo(logo).isFile() ? QPixmap(logo) : QPixmap();
        if (!file.isNull())
            fill(7, file);
        else
            fill(5, Pictures::splash(leftPanel));
        break;
    }
    case 3: {
        const QString brandTitle = InstallSettings::value(u"SplashBrandTitle"_s);
        if (!brandTitle.isEmpty())
            ui->Label1->setText(brandTitle);
        const QStringList service = InstallSettings::value(u"SplashServiceBox"_s).split(u'|');
        for (int i = 1; i <= 4; ++i)
            findChild<QLabel *>(u"GroupBox1Line%1"_s.arg(i))->setText(service.value(i - 1).trimmed());
        ui->GroupBox1->show();
        fill(7, Pictures::splash(leftPanel));
        break;
    }
    case 4:
        fill(6, Pictures::splash(leftPanel));
        break;
    case 5:
        fill(2, Pictures::splash(QSize(450, 275)));
        fill(3, Pictures::splash(QSize(450, 275)));
        break;
    }
}

void TSplashNorva::Timer1Timer()
{
    Timer1->stop();
    close();
}
