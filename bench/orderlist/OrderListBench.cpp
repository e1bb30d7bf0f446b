// The order list at a shop's real size: the program's start-up to the
// usable list with 10,000 and 100,000 orders (SQLite, offscreen, the
// splash's fixed wait not counted) beside a bare Qt Widgets window, each
// started as a process of its own so that the peak memory is the
// process's; one filter step in the search box and the list's refresh
// after one saved order, the grid paged and stepped through, with 100,000
// orders.
//
//   build/ci/bin/orderlist_bench
//
// A child process is measured from its start until its window is usable
// (it then writes a line with its peak resident memory and ends): shown,
// with the list's first screen, and answering input. The order-entry
// children start the program, then time the form's first opening
// themselves and write that time on the same line.
#include "DemoOrders.h"
#include "Forms.h"
#include "Init.h"
#include "FormInventory.h"
#include "Initialization.h"
#include "NewOrder.h"
#include "TEingabemaske.h"
#include "MainDatabases.h"
#include "OrderList.h"
#include "THauptform.h"
#include "TOrderGrid.h"
#include "TIniFile.h"
#include "ZkApplication.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Fills an empty program folder with that many demo orders.
void fillProgramFolder(const QString &path, int orders)
{
    const QDir folder(path);
    QFile::copy(QStringLiteral(ZK_LANGUAGE_DB), folder.filePath(u"LANGUAGE.SQB"_s));
    Init::ProgramDir = path;
    Init::IniFile = std::make_unique<TIniFile>(folder.filePath(u"ZK4.INI"_s));
    Init::ConfigName = u"NORVA"_s;
    Init::DbProvider = u"SQLITE"_s;
    folder.mkpath(u"NORVA"_s);
    {
        MainDatabases databases;
        databases.openAndCheck();
        InsertDemoOrders(databases.orders, ManyDemoOrders(orders, QDate::currentDate()));
    }
    Init::IniFile.reset();
}

// A program folder with that many demo orders, made once per run.
QString programFolder(int orders)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &folder = folders[orders];
    if (folder)
        return folder->path();
    folder = std::make_unique<QTemporaryDir>();
    fillProgramFolder(folder->path(), orders);
    return folder->path();
}

void useProgramFolder(const QString &folder)
{
    qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(folder));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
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

// The started window once its list has been read whole.
std::unique_ptr<THauptform> startWindowAndReadList()
{
    std::unique_ptr<THauptform> window = startWindow();
    while (window->QOrderlist().isReading())
        QCoreApplication::processEvents();
    return window;
}

// The update check's timer (a second after the start) stopped: a start
// slower than that, under a profiler, would otherwise open the check's
// window in the child's first pass of the event loop, before the main
// window's first paint, and wait there. A start at full speed ends the
// child long before the timer.
void holdUpdateCheck()
{
    if (auto *timer = Hauptform->findChild<QTimer *>(u"Timer2"_s))
        timer->stop();
}

// The child's part: start, show, say so, end at once.
[[noreturn]] void runChild(const QString &what, int argc, char **argv)
{
    const bool reference = what == u"bare"_s || what == u"text"_s;
    // the program's own application object for the program's roles
    const std::unique_ptr<QApplication> app =
        reference ? std::make_unique<QApplication>(argc, argv) : std::make_unique<ZkApplication>(argc, argv);
    std::unique_ptr<QWidget> window;
    double opening = 0;
    if (reference) {
        auto bare = std::make_unique<QMainWindow>();
        bare->resize(772, 461);
        // "text": one line of text, so that the font system starts as well
        if (what == u"text"_s)
            bare->setCentralWidget(new QLabel(u"Aufträge"_s, bare.get()));
        bare->show();
        QCoreApplication::processEvents();
        window = std::move(bare);
    } else if (what == u"program"_s) {
        // as the program starts, the splash's fixed wait left out
        InitInitialization();
        MainWindowOptions options;
        options.splashMilliseconds = 0;
        CreateForms(options);
        holdUpdateCheck();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(Hauptform);
    } else if (what == u"orderentry"_s || what == u"orderentry-frame"_s) {
        // the program's start, then the tool bar's "new order": the form
        // prepared, shown as its modal run shows it, painted and answering
        InitInitialization();
        MainWindowOptions options;
        options.splashMilliseconds = 0;
        CreateForms(options);
        holdUpdateCheck();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        Eingabemaske->entry().newOrder().prepare(false, false);
        Eingabemaske->setWindowModality(Qt::ApplicationModal);
        Eingabemaske->show();
        QCoreApplication::processEvents();
        if (what == u"orderentry-frame"_s) {
            // and the frame page shown
            auto *pages = Eingabemaske->findChild<QTabWidget *>(FormInventory::Pager);
            pages->setCurrentWidget(Eingabemaske->findChild<QWidget *>(FormInventory::PGTracing));
            QCoreApplication::processEvents();
        }
        opening = double(timer.nsecsElapsed()) / 1e9;
    } else {
        // "whole": the rest of the list too, read after its first screen was shown
        window = what == u"whole"_s ? startWindowAndReadList() : startWindow();
    }
    benchmark::DoNotOptimize(window.get());
    // the peak of this program alone (the kernel's account of a child also
    // holds what the parent had before the child's exec)
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    QByteArray peak = "0";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').value(0);
    }
    const QByteArray ready = "ready " + peak + ' ' + QByteArray::number(opening, 'g', 9) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, ready.constData(), size_t(ready.size()));
    _exit(0);
}

struct ChildRun
{
    double seconds = 0;
    double peakMiB = 0;
    double reported = 0; // the time the child measured itself, if any
    bool ok = false;
};

// Starts this program as a child in the given role and waits for its line.
ChildRun startChild(const char *role)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    // spawned, not forked: a fork's copy of this process's memory (the
    // folders made for the larger runs) would be counted in the child's start
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char childFlag[] = "--child";
    QByteArray roleName(role);
    char *const arguments[] = {const_cast<char *>(self.constData()), childFlag, roleName.data(), nullptr};
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    close(pipeEnds[1]);
    char buffer[64] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    struct timespec ready;
    clock_gettime(CLOCK_MONOTONIC, &ready);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.seconds = double(ready.tv_sec - start.tv_sec) + double(ready.tv_nsec - start.tv_nsec) / 1e9;
    const QList<QByteArray> fields = QByteArray(buffer).simplified().split(' ');
    run.peakMiB = fields.value(1).toDouble() / 1024.0;
    run.reported = fields.value(2).toDouble();
    run.ok = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void measureChild(benchmark::State &state, const char *role)
{
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = startChild(role);
        if (!run.ok) {
            state.SkipWithError("the child did not start");
            return;
        }
        peak = std::max(peak, run.peakMiB);
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MiB"] = peak;
}

void BM_BareQtWindow(benchmark::State &state)
{
    measureChild(state, "bare");
}
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A bare window that shows one line of text: what the font system's start
// and the first text take of any window with text.
void BM_QtWindowWithOneLineOfText(benchmark::State &state)
{
    measureChild(state, "text");
}
BENCHMARK(BM_QtWindowWithOneLineOfText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartUpToTheUsableList(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    measureChild(state, "startup");
    state.counters["orders"] = double(state.range(0));
}
BENCHMARK(BM_StartUpToTheUsableList)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A start (or what a child times of itself) and the bare window, one after
// the other in each iteration, so that both meet the same load of the
// machine; the counters give the medians of both and their ratio.
enum class Timed { FromTheSpawn, ByTheChild };
void measureBesideTheBareWindow(benchmark::State &state, const char *role, Timed timed = Timed::FromTheSpawn)
{
    useProgramFolder(programFolder(int(state.range(0))));
    std::vector<double> bare;
    std::vector<double> started;
    for (auto _ : state) {
        const ChildRun reference = startChild("bare");
        const ChildRun run = startChild(role);
        const double seconds = timed == Timed::ByTheChild ? run.reported : run.seconds;
        if (!reference.ok || !run.ok || seconds <= 0) {
            state.SkipWithError("the child did not start");
            return;
        }
        bare.push_back(reference.seconds);
        started.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters[timed == Timed::ByTheChild ? "opening_ms" : "startup_ms"] = median(started) * 1e3;
    state.counters["ratio"] = median(started) / median(bare);
    state.counters["orders"] = double(state.range(0));
}

// The main window's start (as BM_StartUpToTheUsableList).
void BM_StartUpBesideTheBareWindow(benchmark::State &state)
{
    measureBesideTheBareWindow(state, "startup");
}
BENCHMARK(BM_StartUpBesideTheBareWindow)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// The program's whole start as it runs it: every form is made (the main
// window first, with its start-up) before the event loop paints the list.
void BM_ProgramStartBesideTheBareWindow(benchmark::State &state)
{
    measureBesideTheBareWindow(state, "program");
}
BENCHMARK(BM_ProgramStartBesideTheBareWindow)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// The order-entry form's first opening after the program's start (the
// tool bar's "new order" until the form is painted and answering, as the
// child times it), beside the bare window's whole start.
void BM_OrderEntryFirstOpeningBesideTheBareWindow(benchmark::State &state)
{
    measureBesideTheBareWindow(state, "orderentry", Timed::ByTheChild);
}
BENCHMARK(BM_OrderEntryFirstOpeningBesideTheBareWindow)->Arg(10000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(21);

// The same, and then the frame page shown.
void BM_OrderEntryFirstOpeningWithTheFramePage(benchmark::State &state)
{
    measureBesideTheBareWindow(state, "orderentry-frame", Timed::ByTheChild);
}
BENCHMARK(BM_OrderEntryFirstOpeningWithTheFramePage)->Arg(10000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(21);

// The same start until the list has been read whole (the window answers
// meanwhile: the rest is read a few milliseconds at a time on its event
// loop after the first screen was shown).
void BM_StartUpToTheWholeList(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    measureChild(state, "whole");
    state.counters["orders"] = double(state.range(0));
}
BENCHMARK(BM_StartUpToTheWholeList)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The databases opened and their structure checked, as every start does
// before the window is built (the tables already exist: a shop's usual
// start).
void BM_OpenAndCheckDatabases(benchmark::State &state)
{
    const QString folder = programFolder(int(state.range(0)));
    Init::ProgramDir = folder;
    Init::IniFile = std::make_unique<TIniFile>(QDir(folder).filePath(u"ZK4.INI"_s));
    Init::ConfigName = u"NORVA"_s;
    Init::DbProvider = u"SQLITE"_s;
    for (auto _ : state) {
        MainDatabases databases;
        databases.openAndCheck();
        benchmark::DoNotOptimize(databases.orders.isOpen());
    }
    Init::IniFile.reset();
}
BENCHMARK(BM_OpenAndCheckDatabases)->Arg(10000)->Unit(benchmark::kMillisecond);

// One step of typing in the search box, once SEEKTIMER has run out: the
// filter over the rows in memory and the list's grid drawn again.
void BM_FilterStep(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    std::unique_ptr<THauptform> window = startWindowAndReadList();
    window->resize(1100, 700);
    QCoreApplication::processEvents();
    auto *search = window->findChild<QLineEdit *>(u"SeekBarEditKomm"_s);
    const QString steps[] = {u"M"_s, u"Mü"_s, u"Mül"_s, u"Müll"_s, u"Mül"_s, u"Mü"_s, u"K-15"_s, QString()};
    size_t step = 0;
    for (auto _ : state) {
        search->setText(steps[step++ % std::size(steps)]);
        window->SeekTimerTimer();
        window->grid()->repaint();
    }
    state.counters["orders"] = double(window->QOrderlist().loadedCount());
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_FilterStep)->Arg(100000)->Unit(benchmark::kMillisecond);

// The operator paging and stepping through the list with the grid's keys,
// each step drawn: up a page at a time, up row by row, then down again the
// same way, so that the rows shown are new to their panels (a page) or
// moved to the next panel (a row).
void BM_ScrollStep(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    std::unique_ptr<THauptform> window = startWindowAndReadList();
    window->resize(1100, 700);
    QCoreApplication::processEvents();
    TOrderGrid *grid = window->grid();
    const Qt::Key steps[] = {Qt::Key_PageUp, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Down};
    size_t step = 0;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, steps[(step++ / 8) % std::size(steps)], Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &key);
        grid->repaint();
    }
    state.counters["orders"] = double(window->QOrderlist().loadedCount());
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_ScrollStep)->Arg(100000)->Unit(benchmark::kMillisecond);

// The filter of the same steps alone, without drawing.
void BM_FilterInMemory(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    std::unique_ptr<THauptform> window = startWindowAndReadList();
    OrderList &list = window->QOrderlist();
    const QString steps[] = {u"M"_s, u"Mü"_s, u"Mül"_s, u"Müll"_s, u"Mül"_s, u"Mü"_s, u"K-15"_s, QString()};
    size_t step = 0;
    for (auto _ : state) {
        list.setFilter(steps[step++ % std::size(steps)]);
        benchmark::DoNotOptimize(list.count());
    }
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_FilterInMemory)->Arg(100000)->Unit(benchmark::kMillisecond);

// An order saved (one row changed), then ReCalc as the order entry calls it.
void BM_ReCalcAfterSavingOneOrder(benchmark::State &state)
{
    useProgramFolder(programFolder(int(state.range(0))));
    std::unique_ptr<THauptform> window = startWindowAndReadList();
    window->resize(1100, 700);
    QCoreApplication::processEvents();
    int saved = 0;
    for (auto _ : state) {
        window->databases().orders.exec(u"UPDATE AUFTRAEGE SET BEMERKUNG = ? WHERE AUFTNR = ?"_s,
                                        {u"geändert %1"_s.arg(saved), 1 + saved % 1000});
        ++saved;
        window->ReCalc(false);
        window->grid()->repaint();
    }
    state.counters["orders"] = double(window->QOrderlist().loadedCount());
    window.reset();
    InitFinalization();
}
BENCHMARK(BM_ReCalcAfterSavingOneOrder)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        runChild(QString::fromLatin1(argv[2]), 1, argv);
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--make-folder") == 0) {
        // a lasting folder for profiling one child by hand:
        //   ZK4_PROGRAM_DIR=<folder> XDG_RUNTIME_DIR=<folder> orderlist_bench --child startup
        QDir().mkpath(QFile::decodeName(argv[2]));
        fillProgramFolder(QFile::decodeName(argv[2]), QByteArray(argv[3]).toInt());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
