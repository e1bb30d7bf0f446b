#include "MainWindowFixture.h"

#include "DbConnection.h"
#include "DemoCatalogue.h"
#include "DemoOrders.h"
#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "MainDatabases.h"
#include "TIniFile.h"
#include "TOrderGrid.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

void MainWindowFixture::SetUp()
{
    qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(dir.path()));
    qputenv("COMPUTERNAME", "KASSE1");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s,
                            path(u"LANGUAGE.SQB"_s)));
    setIni(u"Debug"_s, u"JA"_s);
    setIni(u"SEEKTIMER"_s, u"1"_s);
}

void MainWindowFixture::TearDown()
{
    window.reset();
    InitFinalization();
    qunsetenv("ZK4_PROGRAM_DIR");
    qunsetenv("COMPUTERNAME");
    qunsetenv("XDG_RUNTIME_DIR");
}

void MainWindowFixture::setIni(const QString &key, const QString &value, const QString &section)
{
    TIniFile(path(u"ZK4.INI"_s)).WriteString(section, key, value);
}

QString MainWindowFixture::ini(const QString &key, const QString &section) const
{
    return TIniFile(path(u"ZK4.INI"_s)).ReadString(section, key, u"<none>"_s);
}

void MainWindowFixture::createOrders(const QList<QVariantMap> &orders)
{
    Init::ProgramDir = dir.path();
    Init::IniFile = std::make_unique<TIniFile>(path(u"ZK4.INI"_s));
    Init::ConfigName = Init::IniFile->ReadString(u"MAIN"_s, u"Config"_s, u"NORVA"_s);
    Init::DbProvider = Init::IniFile->ReadString(u"MAIN"_s, u"DBPROVIDER"_s, u"SQLITE"_s);
    QDir(dir.path()).mkpath(Init::ConfigName);
    {
        MainDatabases databases;
        databases.openAndCheck();
        QString error;
        ASSERT_TRUE(ImportDemoCatalogue(databases.lensData6, dir.path(), &error)) << error.toStdString();
        InsertDemoOrders(databases.orders, orders);
    }
    Init::IniFile.reset();
}

THauptform &MainWindowFixture::start(const QStringList &arguments)
{
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    options.arguments = arguments;
    window = std::make_unique<THauptform>(options);
    window->show();
    window->FormShow();
    return *window;
}

TOrderRowPanel *MainWindowFixture::panel(int index) const
{
    return window->grid()->panel(index);
}

QString MainWindowFixture::display(int panelIndex, const QString &name) const
{
    return panel(panelIndex)->display(name)->text();
}

QStringList MainWindowFixture::logLines() const
{
    if (!QFile::exists(path(u"ZK4.LOG"_s)))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromLatin1(readFileBytes(path(u"ZK4.LOG"_s))).split(u"\r\n"_s, Qt::SkipEmptyParts))
        lines.append(line.mid(line.indexOf(u"] "_s) + 2));
    return lines;
}

void FormsFixture::SetUp()
{
    MainWindowFixture::SetUp();
    prepareFolder();
    if (HasFatalFailure())
        return;
    if (storeDemoOrders)
        createOrders(DemoOrders(QDate::currentDate()));
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    CreateForms(options);
    // A second after the start the main window opens the daily update check
    // or loads the TAN list: on a slow machine that would come in the middle
    // of a test of another window, as a modal window of its own on top
    auto *startTimer = Hauptform->findChild<QTimer *>(u"Timer2"_s);
    ASSERT_TRUE(startTimer);
    startTimer->stop();
    // The main window is made but not shown, so its start-up never places
    // it on the screen; the order entry and other dialogs open centred on
    // it. Centred on the screen, as a started main window stands, they open
    // on the screen rather than partly off its top left corner.
    if (QScreen *screen = Hauptform->screen())
        Hauptform->move(screen->availableGeometry().center() - Hauptform->rect().center());
}

void FormsFixture::TearDown()
{
    FreeForms();
    MainWindowFixture::TearDown();
}
