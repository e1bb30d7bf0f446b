/*
 * Holds the process-wide timing values and the stop flag in atomics, so that threads can read and
 * change them without a lock. A new scale affects waits computed after it, not a sleep already
 * running.
 */
#include "TracerTiming.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

std::atomic<double> g_scale{1.0};
std::atomic<int> g_passes{TracerTiming::DefaultServerPasses};
std::atomic<int> g_passWait{TracerTiming::DefaultServerPassWaitMs};

} // namespace

namespace TracerTiming {

void setScale(double scale)
{
    // Zero, negative and NaN scales all fail this comparison and become 1.0.
    g_scale = scale > 0 ? scale : 1.0;
}

double scale()
{
    return g_scale;
}

int scaled(int ms)
{
    if (ms <= 0)
        return 0;
    // With a scale of 0.01, 30 ms gives 0.3, rounds to 0 and is lifted to 1. The upper limit is
    // tested on the double, because converting a value too large for int is undefined.
    const double v = std::round(ms * g_scale.load());
    if (v < 1)
        return 1;
    if (v > 2147483647.0)
        return 2147483647;
    return int(v);
}

void sleepMs(int ms)
{
    const int wait = scaled(ms);
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

void setServerPasses(int passes, int passWaitMs)
{
    g_passes = passes > 0 ? passes : DefaultServerPasses;
    g_passWait = passWaitMs > 0 ? passWaitMs : DefaultServerPassWaitMs;
}

int serverPasses()
{
    return g_passes;
}

int serverPassWaitMs()
{
    return g_passWait;
}

} // namespace TracerTiming

std::atomic<bool> &TracerStopWanted()
{
    // Created on the first call, so static initializers elsewhere can use it too.
    static std::atomic<bool> flag{false};
    return flag;
}
