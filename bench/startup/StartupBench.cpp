// The main window's start-up on a program folder with 10,000 orders, from
// the settings start-up to the shown order list (without the splash's
// fixed wait), on SQLite and on a MariaDB server, and the list's reread and
// filter on the same orders.
//
// The MariaDB line needs a server on the unix socket named by
// MYSQL_UNIX_PORT that user root reaches without a password (the test
// server of tests/peers/mariadb.sh); without one it is skipped.
#include "DbConnection.h"
#include "DbError.h"
#include "DemoOrders.h"
#include "Init.h"
#include "Initialization.h"
#include "MainDatabases.h"
#include "OrderList.h"
#include "THauptform.h"
#include "TIniFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kOrders = 10000;

const QStringList kMySqlDatabases = {u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s, u"LANGUAGE"_s};

QString mysqlPrefix()
{
    return u"zkbench_%1_"_s.arg(QCoreApplication::applicationPid());
}

DbConnection mysqlServer()
{
    DbSettings settings;
    settings.engine = DbEngine::MySQL;
    settings.hostName = u"localhost"_s;
    settings.userName = u"root"_s;
    return DbConnection(settings);
}

// A program folder with the orders; on MySQL its databases on the server.
QTemporaryDir *makeFolder(const QString &provider)
{
    auto *folder = new QTemporaryDir;
    QFile::copy(QStringLiteral(ZK_LANGUAGE_DB), folder->filePath(u"LANGUAGE.SQB"_s));
    Init::ProgramDir = folder->path();
    Init::IniFile = std::make_unique<TIniFile>(folder->filePath(u"ZK4.INI"_s));
    Init::IniFile->WriteString(u"MAIN"_s, u"DBPROVIDER"_s, provider);
    Init::ConfigName = u"NORVA"_s;
    Init::DbProvider = provider;
    QDir(folder->path()).mkpath(u"NORVA"_s);
    if (provider == u"MYSQL"_s) {
        Init::IniFile->WriteString(u"MAIN"_s, u"MY_USER"_s, u"root"_s);
        Init::IniFile->WriteString(u"MAIN"_s, u"MY_PREFIX"_s, mysqlPrefix());
        DbConnection server = mysqlServer();
        server.open();
        for (const QString &name : kMySqlDatabases)
            server.exec(u"CREATE DATABASE `"_s + mysqlPrefix() + name + u'`');
    }
    {
        MainDatabases databases;
        databases.openAndCheck();
        InsertDemoOrders(databases.orders, ManyDemoOrders(kOrders, QDate::currentDate()));
    }
    Init::IniFile.reset();
    return folder;
}

void useFolder(const QTemporaryDir &folder)
{
    qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(folder.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
}

QTemporaryDir *programFolder()
{
    static QTemporaryDir *dir = makeFolder(u"SQLITE"_s);
    useFolder(*dir);
    return dir;
}

bool mysqlReachable()
{
    if (qEnvironmentVariableIsEmpty("MYSQL_UNIX_PORT"))
        return false;
    try {
        DbConnection server = mysqlServer();
        server.open();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QTemporaryDir *&mysqlFolderSlot()
{
    static QTemporaryDir *dir = nullptr;
    return dir;
}

std::unique_ptr<THauptform> startWindow()
{
    InitInitialization();
    MainWindowOptions options;
    options.splashMilliseconds = 0;
    auto window = std::make_unique<THauptform>(options);
    window->show();
    window->FormShow();
    QCoreApplication::processEvents();
    return window;
}

void BM_StartUpToTheShownOrderList(benchmark::State &state)
{
    programFolder();
    for (auto _ : state) {
        std::unique_ptr<THauptform> window = startWindow();
        benchmark::DoNotOptimize(window->QOrderlist().count());
        state.PauseTiming();
        window.reset();
        InitFinalization();
        state.ResumeTiming();
    }
    state.counters["orders"] = kOrders;
}
BENCHMARK(BM_StartUpToTheShownOrderList)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same start on MariaDB: the tables and texts are on the server (its
// first start ran before the timing), so every timed start is a later one.
void BM_StartUpToTheShownOrderListMariaDb(benchmark::State &state)
{
    if (!mysqlReachable()) {
        state.SkipWithError("no MariaDB server on MYSQL_UNIX_PORT");
        return;
    }
    QTemporaryDir *&folder = mysqlFolderSlot();
    if (!folder) {
        folder = makeFolder(u"MYSQL"_s);
        useFolder(*folder);
        startWindow().reset(); // the first start: the translation merge
        InitFinalization();
    }
    useFolder(*folder);
    for (auto _ : state) {
        std::unique_ptr<THauptform> window = startWindow();
        benchmark::DoNotOptimize(window->QOrderlist().count());
        state.PauseTiming();
        window.reset();
        InitFinalization();
        state.ResumeTiming();
    }
    state.counters["orders"] = kOrders;
}
BENCHMARK(BM_StartUpToTheShownOrderListMariaDb)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ReCalcRereadsTheList(benchmark::State &state)
{
    programFolder();
    std::unique_ptr<THauptform> window = startWindow();
    for (auto _ : state)
        window->ReCalc(false);
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_ReCalcRereadsTheList)->Unit(benchmark::kMillisecond);

void BM_FilterInMemory(benchmark::State &state)
{
    programFolder();
    std::unique_ptr<THauptform> window = startWindow();
    OrderList &list = window->QOrderlist();
    for (auto _ : state) {
        list.setFilter(u"mü*tag"_s);
        benchmark::DoNotOptimize(list.count());
        list.removeFilter();
    }
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_FilterInMemory)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete programFolder();
    if (mysqlFolderSlot()) {
        delete mysqlFolderSlot();
        DbConnection server = mysqlServer();
        server.open();
        for (const QString &name : kMySqlDatabases)
            server.exec(u"DROP DATABASE IF EXISTS `"_s + mysqlPrefix() + name + u'`');
    }
    return 0;
}
