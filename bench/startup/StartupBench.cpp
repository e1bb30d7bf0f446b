// The main window's start-up on a program folder with 10,000 orders, from
// the settings start-up to the shown order list (without the splash's
// fixed wait), and the list's reread and filter on the same orders.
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

QTemporaryDir *programFolder()
{
    static QTemporaryDir *dir = [] {
        auto *folder = new QTemporaryDir;
        QFile::copy(QStringLiteral(ZK_LANGUAGE_DB), folder->filePath(u"LANGUAGE.SQB"_s));
        Init::ProgramDir = folder->path();
        Init::IniFile = std::make_unique<TIniFile>(folder->filePath(u"ZK4.INI"_s));
        Init::ConfigName = u"NORVA"_s;
        Init::DbProvider = u"SQLITE"_s;
        QDir(folder->path()).mkpath(u"NORVA"_s);
        {
            MainDatabases databases;
            databases.openAndCheck();
            InsertDemoOrders(databases.orders, ManyDemoOrders(kOrders, QDate::currentDate()));
        }
        Init::IniFile.reset();
        qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(folder->path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
        return folder;
    }();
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
    return 0;
}
