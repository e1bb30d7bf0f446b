// A stand-in for libGT3_USB.so that plays the device from a script the test
// sets through FakeGt3_*: what GT3_Open returns, the bytes the device sends
// and how many of them each read may deliver; it records what was written.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
int g_openResult = 0;
std::string g_incoming;
int g_perCall = 1 << 30;
bool g_gone = false;
int g_readCalls = 0;
int g_resets = 0;
std::vector<std::string> g_writes;
// answer to the "C" of a shutdown after this many reads (-1: never)
int g_shutdownAnswerAfter = 0;
bool g_shutdown = false;

} // namespace

FAKE_EXPORT void FakeGt3_Reset(int openResult)
{
    std::lock_guard lock(g_mutex);
    g_openResult = openResult;
    g_incoming.clear();
    g_perCall = 1 << 30;
    g_gone = false;
    g_readCalls = 0;
    g_resets = 0;
    g_writes.clear();
    g_shutdownAnswerAfter = 0;
    g_shutdown = false;
}

FAKE_EXPORT void FakeGt3_Send(const char *bytes, int length, int perCall)
{
    std::lock_guard lock(g_mutex);
    g_incoming.append(bytes, size_t(length));
    g_perCall = perCall;
}

FAKE_EXPORT void FakeGt3_Unplug()
{
    std::lock_guard lock(g_mutex);
    g_gone = true;
}

FAKE_EXPORT void FakeGt3_ShutdownAnswerAfter(int reads)
{
    std::lock_guard lock(g_mutex);
    g_shutdownAnswerAfter = reads;
}

FAKE_EXPORT int FakeGt3_ReadCalls()
{
    std::lock_guard lock(g_mutex);
    return g_readCalls;
}

FAKE_EXPORT int FakeGt3_Resets()
{
    std::lock_guard lock(g_mutex);
    return g_resets;
}

FAKE_EXPORT int FakeGt3_Writes()
{
    std::lock_guard lock(g_mutex);
    return int(g_writes.size());
}

// Write i into buffer (at most size bytes); its length.
FAKE_EXPORT int FakeGt3_Write(int i, char *buffer, int size)
{
    std::lock_guard lock(g_mutex);
    const std::string &w = g_writes.at(size_t(i));
    const int n = std::min(size, int(w.size()));
    std::memcpy(buffer, w.data(), size_t(n));
    return int(w.size());
}

FAKE_EXPORT int GT3_Open(unsigned short vendor, unsigned short product, void *record)
{
    std::lock_guard lock(g_mutex);
    if (vendor != 0x1047 || product != 0x0101 || !record)
        return -3;
    const auto *r = static_cast<const unsigned char *>(record);
    for (int i = 0; i < 652; ++i) {
        if (r[i] != 0)
            return -99; // the record must come zeroed
    }
    std::memset(record, 0xA5, 652);
    return g_openResult;
}

FAKE_EXPORT int GT3_Close(void *)
{
    return 0;
}

FAKE_EXPORT int GT3_ReadData(void *, unsigned char *buffer, int length)
{
    std::lock_guard lock(g_mutex);
    ++g_readCalls;
    if (g_gone)
        return -19;
    if (g_shutdown) {
        if (g_shutdownAnswerAfter < 0 || g_shutdownAnswerAfter-- > 0)
            return 0;
        buffer[0] = 0x06;
        return 1;
    }
    const int n = std::min({length, g_perCall, int(g_incoming.size())});
    std::memcpy(buffer, g_incoming.data(), size_t(n));
    g_incoming.erase(0, size_t(n));
    return n;
}

FAKE_EXPORT int GT3_WriteData(void *, const unsigned char *bytes, int length)
{
    std::lock_guard lock(g_mutex);
    g_writes.emplace_back(reinterpret_cast<const char *>(bytes), size_t(length));
    if (g_resets > 0 && length == 1 && bytes[0] == 'C')
        g_shutdown = true;
    return length;
}

#ifndef FAKE_GT3_WITHOUT_RESET
FAKE_EXPORT int GT3_ResetDevice(void *)
{
    std::lock_guard lock(g_mutex);
    ++g_resets;
    return 0;
}
#endif
