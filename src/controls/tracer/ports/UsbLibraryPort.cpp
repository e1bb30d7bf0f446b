#include "UsbLibraryPort.h"

#include "TracerTiming.h"

#include <QFileInfo>

#include <mutex>

#include <dlfcn.h>

namespace {

std::mutex g_libraryMutex;
QByteArray g_library = "libGT3_USB.so";

// The folder of the module this code is linked into (the control's library,
// whose run-time search path is its own folder).
QByteArray moduleFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&moduleFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toLocal8Bit();
}

// A plain name goes through the library search path. When that finds
// nothing, the module's own folder is tried by its full path: that is where
// its run-time search path points, and a wrapped dlopen (as the sanitizers
// have) searches the wrapper's path instead of the module's.
void *loadLibrary(const QByteArray &library)
{
    void *handle = ::dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle || library.contains('/'))
        return handle;
    const QByteArray folder = moduleFolder();
    if (folder.isEmpty())
        return nullptr;
    const QByteArray beside = folder + '/' + library;
    return QFileInfo::exists(QString::fromLocal8Bit(beside)) ? ::dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL)
                                                              : nullptr;
}

} // namespace

QByteArray OMAGT3USB::defaultLibrary()
{
    std::lock_guard lock(g_libraryMutex);
    return g_library;
}

void OMAGT3USB::setDefaultLibrary(const QByteArray &library)
{
    std::lock_guard lock(g_libraryMutex);
    g_library = library;
}

OMAGT3USB::OMAGT3USB(const TracerSettings &settings, const QByteArray &library)
    : OMAUSBPort(settings)
{
    m_library = loadLibrary(library);
    if (!m_library) {
        reportError("GT3_USB.DLL not found");
        return;
    }
    auto look = [this](const char *name) { return ::dlsym(m_library, name); };
    m_open = reinterpret_cast<OpenFn>(look("GT3_Open"));
    m_close = reinterpret_cast<RecordFn>(look("GT3_Close"));
    m_read = reinterpret_cast<ReadFn>(look("GT3_ReadData"));
    m_write = reinterpret_cast<WriteFn>(look("GT3_WriteData"));
    m_reset = reinterpret_cast<RecordFn>(look("GT3_ResetDevice"));
    // looked up like the others, but nothing here needs them
    for (const char *name : {"GT3_ResetPipe", "GT3_ReadControl", "GT3_WriteControl", "GT3_StopControl",
             "GT3_StopRead", "GT3_StopWrite"})
        (void)look(name);
    if (!m_open || !m_close || !m_read || !m_write || !m_reset) {
        reportError("GT3_USB.DLL init failed");
        return;
    }

    const int result = m_open(VendorId, ProductId, m_record);
    if (result >= 0) {
        m_opened = true;
        return;
    }
    switch (result) {
    case -4: reportError("Can not open specified USB device"); break;
    case -3: reportError("Can not find specified USB device"); break;
    case -2: reportError("Windriver version is incorrect"); break;
    case -1: reportError("Can not open Windriver"); break;
    default: reportError("general USB open error"); break;
    }
}

OMAGT3USB::~OMAGT3USB()
{
    // The device is given back, or it stays claimed by the record that goes
    // with this object and the next session cannot open it. The library
    // stays loaded: a library that starts threads of its own may not be
    // unloaded safely.
    if (m_opened)
        m_close(m_record);
}

std::uint16_t OMAGT3USB::UsbRead(unsigned char *buffer, std::uint16_t count)
{
    if (!m_opened || count == 0)
        return 0;
    long long total = 0;
    for (int call = 0; call < ReadCalls; ++call) {
        if (call > 0) {
            TracerTiming::sleepMs(ReadPauseMs);
            if (cancelled())
                return 0;
        }
        const int got = m_read(m_record, buffer + total, int(count - total));
        if (got == ReadDeviceGone) {
            markDeviceGone();
            reportError("Can not find specified USB device");
            return 0;
        }
        if (got < 0 || got > count - total)
            return 0; // a count the library cannot have delivered
        total += got;
        if (total == count)
            return count;
    }
    return 0;
}

std::uint16_t OMAGT3USB::transfer(const unsigned char *bytes, int count)
{
    if (!m_opened)
        return 0;
    const int written = m_write(m_record, bytes, count);
    return written < 0 ? 0 : std::uint16_t(written);
}

std::uint16_t OMAGT3USB::UsbWrite(const unsigned char *bytes, std::uint16_t count)
{
    Collect step;
    return collect(bytes, count, 0x1C, 0x1D, [this](const unsigned char *b, int n) { return transfer(b, n); }, &step);
}

void OMAGT3USB::Shutdown()
{
    if (!m_opened)
        return;
    m_reset(m_record);
    const unsigned char c = 'C';
    m_write(m_record, &c, 1);
    unsigned char answer = 0;
    for (int retry = 0; m_read(m_record, &answer, 1) <= 0 && retry < ShutdownReadRetries; ++retry)
        TracerTiming::sleepMs(ReadPauseMs);
}
