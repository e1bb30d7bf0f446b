// The program's whole start on a real X server, beside a bare Qt window
// started the same way, in pairs:
//
//   DISPLAY=:N xstart_probe PAIRS PROGRAM [ARGUMENTS...]
//   DISPLAY=:N xstart_probe --second PROGRAM [ARGUMENTS...]
//
// The X server is one without a window manager (Xvfb), so that the
// program's windows are the root window's children. A start is timed from
// the spawn until, after the first window that goes away (the splash), the
// window mapped first of those still there (the main window, mapped before
// the splash) has answered its second _NET_WM_PING (the first answer may
// come from an event loop of the start-up itself); the time the splash was
// mapped is taken off. The reference is this program itself as
// a bare Qt Widgets window (--bare), timed until its window's second
// answer. After each start the program is left until it is idle (its CPU
// time unchanged for half a second), for the peak of its resident memory
// (VmHWM), then killed. --second starts the program, and once its window
// answers, a second instance: that one must end by itself, at once,
// with exit code 0 and without a window.
//
// The environment (ZK4_PROGRAM_DIR, XDG_RUNTIME_DIR, DISPLAY) is passed on;
// XSTART_VERBOSE=1 writes each window's mapping to stderr.
#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char **environ;

namespace {

constexpr double kCeilingSeconds = 180.0;

// A window may be gone by the time its name is asked for.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int runBareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(772, 461);
    window.show();
    return app.exec();
}

pid_t spawn(const std::vector<std::string> &command)
{
    std::vector<char *> arguments;
    for (const std::string &part : command)
        arguments.push_back(const_cast<char *>(part.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return -1;
    return pid;
}

std::string windowName(Display *display, Window window)
{
    char *name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

// Peak resident memory of a process in MiB, 0 when it cannot be read.
double peakMiB(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::atof(line + 6);
    }
    std::fclose(file);
    return kib / 1024.0;
}

// User and system time of a process in clock ticks.
long cpuTicks(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return -1;
    char buffer[1024] = {};
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = 0;
    // the fields after the command's name in parentheses
    const char *rest = std::strrchr(buffer, ')');
    if (!rest)
        return -1;
    long utime = 0, stime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

void waitUntilIdle(pid_t pid)
{
    long last = cpuTicks(pid);
    double since = now();
    const double start = since;
    while (now() - start < kCeilingSeconds) {
        struct timespec step = {0, 50 * 1000 * 1000};
        nanosleep(&step, nullptr);
        const long ticks = cpuTicks(pid);
        if (ticks != last) {
            last = ticks;
            since = now();
        } else if (now() - since >= 0.5) {
            return;
        }
    }
}

struct Start
{
    bool ok = false;
    double seconds = 0;       // spawn to the second answer, splash off
    double splashSeconds = 0; // the splash's mapped time
    double peak = 0;
    std::string window;
};

class Probe
{
public:
    Probe()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        XSetErrorHandler(ignoreXErrors);
        m_root = DefaultRootWindow(m_display);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        // maps of top-level windows; the answers to a ping come as a
        // structure notification of the root window
        XSelectInput(m_display, m_root, SubstructureNotifyMask | StructureNotifyMask);
        XSync(m_display, False);
    }
    ~Probe()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display; }

    // Starts the command and times it; splash: whether its first window is a splash.
    Start time(const std::vector<std::string> &command, bool splash, pid_t *running = nullptr)
    {
        Start result;
        drain();
        const double started = now();
        const pid_t pid = spawn(command);
        if (pid < 0)
            return result;
        // the windows mapped so far, with the time each was mapped
        std::vector<std::pair<Window, double>> mapped;
        Window target = 0;
        double splashGone = 0;
        int answers = 0;
        long serial = 0;
        const auto aim = [&](Window window) {
            target = window;
            result.window = windowName(m_display, window);
            sendPing(target, ++serial);
        };
        while (now() - started < kCeilingSeconds) {
            if (!nextEvent(0.2)) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    std::fprintf(stderr, "the program ended before its window answered (status %d)\n", status);
                    return result;
                }
                continue;
            }
            const double at = now();
            if (m_verbose && (m_event.type == MapNotify || m_event.type == UnmapNotify)) {
                const Window window = m_event.type == MapNotify ? m_event.xmap.window : m_event.xunmap.window;
                std::fprintf(stderr, "%8.1f ms %s 0x%lx \"%s\"\n", (at - started) * 1000,
                             m_event.type == MapNotify ? "mapped" : "unmapped", window,
                             windowName(m_display, window).c_str());
            }
            if (m_verbose && m_event.type == ClientMessage)
                std::fprintf(stderr, "%8.1f ms message to 0x%lx: %ld %ld 0x%lx\n", (at - started) * 1000,
                             m_event.xclient.window, m_event.xclient.data.l[0], m_event.xclient.data.l[1],
                             m_event.xclient.data.l[2]);
            if (m_event.type == MapNotify && !m_event.xmap.override_redirect) {
                mapped.emplace_back(m_event.xmap.window, at);
                // without a splash the first window; with one, the first
                // mapped after it went away if none stayed
                if (!target && (!splash || splashGone > 0))
                    aim(m_event.xmap.window);
            } else if (m_event.type == UnmapNotify && splash && splashGone == 0) {
                // the splash: the first window that goes away; the window
                // mapped first of those that stay is the one timed
                const auto gone = std::find_if(mapped.begin(), mapped.end(),
                                               [&](const auto &entry) { return entry.first == m_event.xunmap.window; });
                if (gone == mapped.end())
                    continue;
                splashGone = at;
                result.splashSeconds = at - gone->second;
                mapped.erase(gone);
                if (!mapped.empty())
                    aim(mapped.front().first);
            } else if (m_event.type == UnmapNotify) {
                std::erase_if(mapped, [&](const auto &entry) { return entry.first == m_event.xunmap.window; });
            } else if (m_event.type == ClientMessage && target && m_event.xclient.message_type == m_protocols
                       && Atom(m_event.xclient.data.l[0]) == m_ping && Window(m_event.xclient.data.l[2]) == target
                       && m_event.xclient.data.l[1] == serial) {
                if (++answers == 2) {
                    result.ok = true;
                    result.seconds = at - started - result.splashSeconds;
                    break;
                }
                sendPing(target, ++serial);
            }
        }
        if (running && result.ok) {
            *running = pid;
            return result;
        }
        if (result.ok) {
            waitUntilIdle(pid);
            result.peak = peakMiB(pid);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return result;
    }

    // Whether any window was mapped since the last call.
    bool windowMapped(double within)
    {
        const double start = now();
        while (now() - start < within) {
            if (nextEvent(0.05) && m_event.type == MapNotify && !m_event.xmap.override_redirect)
                return true;
        }
        return false;
    }

private:
    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display))
            XNextEvent(m_display, &m_event);
    }

    bool nextEvent(double timeout)
    {
        if (XPending(m_display)) {
            XNextEvent(m_display, &m_event);
            return true;
        }
        const int fd = ConnectionNumber(m_display);
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        struct timeval wait = {0, long(timeout * 1e6)};
        if (select(fd + 1, &read, nullptr, nullptr, &wait) <= 0)
            return false;
        if (!XPending(m_display))
            return false;
        XNextEvent(m_display, &m_event);
        return true;
    }

    void sendPing(Window target, long serial)
    {
        if (m_verbose)
            std::fprintf(stderr, "ping %ld to 0x%lx\n", serial, target);
        XEvent ping = {};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = target;
        ping.xclient.message_type = m_protocols;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = long(m_ping);
        ping.xclient.data.l[1] = serial;
        ping.xclient.data.l[2] = long(target);
        XSendEvent(m_display, target, False, NoEventMask, &ping);
        XFlush(m_display);
    }

    Display *m_display = nullptr;
    Window m_root = 0;
    Atom m_protocols = 0;
    Atom m_ping = 0;
    XEvent m_event = {};
    const bool m_verbose = std::getenv("XSTART_VERBOSE") != nullptr;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string selfPath()
{
    char path[4096] = {};
    const ssize_t got = readlink("/proc/self/exe", path, sizeof path - 1);
    return got > 0 ? std::string(path, size_t(got)) : std::string();
}

int secondInstance(Probe &probe, const std::vector<std::string> &program)
{
    pid_t first = 0;
    const Start start = probe.time(program, true, &first);
    if (!start.ok) {
        std::fprintf(stderr, "the first instance did not answer\n");
        return 1;
    }
    const double started = now();
    const pid_t second = spawn(program);
    int status = 0;
    bool ended = false;
    double seconds = 0;
    while (now() - started < kCeilingSeconds) {
        if (waitpid(second, &status, WNOHANG) == second) {
            ended = true;
            seconds = now() - started;
            break;
        }
        struct timespec step = {0, 2 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    const bool mapped = probe.windowMapped(0.5);
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    if (!ended) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    std::printf("second instance: %s after %.1f ms, exit code %d, %s\n", ended ? "ended" : "still running",
                seconds * 1000, ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                mapped ? "a window was mapped" : "no window");
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !mapped ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: xstart_probe PAIRS|--second PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Probe probe;
    if (!probe.ok()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const std::vector<std::string> program(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "--second") == 0)
        return secondInstance(probe, program);
    const int pairs = std::atoi(argv[1]);
    const std::vector<std::string> bare = {selfPath(), "--bare"};
    std::vector<double> starts, bares, ratios, splashes;
    double peak = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        const Start start = probe.time(program, true);
        const Start reference = probe.time(bare, false);
        if (!start.ok || !reference.ok) {
            std::fprintf(stderr, "pair %d: %s did not answer\n", pair + 1, start.ok ? "the bare window" : "the program");
            return 1;
        }
        starts.push_back(start.seconds * 1000);
        bares.push_back(reference.seconds * 1000);
        ratios.push_back(start.seconds / reference.seconds);
        splashes.push_back(start.splashSeconds * 1000);
        peak = std::max(peak, start.peak);
        std::printf("pair %2d: program %7.1f ms (splash %.0f ms off, window \"%s\", peak %.1f MiB), bare %6.1f ms, %.2fx\n",
                    pair + 1, starts.back(), splashes.back(), start.window.c_str(), start.peak, bares.back(),
                    ratios.back());
        std::fflush(stdout);
    }
    std::printf("medians of %d pairs: program %.1f ms, bare window %.1f ms, ratio of the medians %.2fx; "
                "pairs' ratios %.2fx to %.2fx, median %.2fx; peak %.1f MiB\n",
                pairs, median(starts), median(bares), median(starts) / median(bares),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                median(ratios), peak);
    return 0;
}
