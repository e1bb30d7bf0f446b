// The answers of a port-95 USB tracer as its transport reads them: the
// device's bulk-in packets handed to reads of every size. The first byte
// picks the packet size and the tracer type (frames XORed with 0x48 or
// not); then each packet is a length byte (at most the packet size; 0xFF
// for a failed transfer) and its bytes. Every byte the device sent reaches
// the reader, in order, and nothing else.
#include "FuzzSupport.h"
#include "TracerSettings.h"
#include "UsbBulkPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

struct Packet
{
    QByteArray bytes;
    bool failed = false;
};

class AnsweringDevice final : public UsbBulkDevice
{
public:
    std::deque<Packet> packets;
    int packetSize = 64;

    int open() override { return 0; }
    int claim() override { return 0; }
    int endpoints(std::vector<Endpoint> &out) override
    {
        out = {{0x81, true, packetSize}, {0x02, true, packetSize}};
        return 0;
    }
    int bulkTransfer(std::uint8_t endpoint, unsigned char *data, int length, int *transferred, unsigned) override
    {
        *transferred = 0;
        if (!(endpoint & 0x80)) {
            *transferred = length;
            return 0;
        }
        if (packets.empty())
            return ErrorTimeout;
        const Packet p = packets.front();
        packets.pop_front();
        if (p.failed)
            return -1;
        if (p.bytes.size() > length)
            std::abort(); // the transport asks for whole packets
        std::memcpy(data, p.bytes.constData(), size_t(p.bytes.size()));
        *transferred = int(p.bytes.size());
        return 0;
    }
    void close() override {}
    QByteArray errorText(int error) const override { return "USB error " + QByteArray::number(error); }
};

class OneDevice final : public UsbBackend
{
public:
    AnsweringDevice *made = nullptr;
    int packetSize = 64;
    QByteArray find(std::uint16_t, std::uint16_t) override { return "1-1"; }
    std::unique_ptr<UsbBulkDevice> device(const QByteArray &) override
    {
        auto d = std::make_unique<AnsweringDevice>();
        d->packetSize = packetSize;
        made = d.get();
        return d;
    }
};

constexpr int PacketSizes[] = {8, 64, 512, 1024};
// the port rewrites its error file at every failed transfer: in memory
// where the system has a memory file system, else in the scratch folder
const TracerSettings *settings = nullptr;
QTemporaryDir *errorFolder = nullptr;
constexpr std::uint16_t ReadCounts[] = {1, 3, 64, 100, 7, 512, 4096, 2};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir()) {
        errorFolder = new QTemporaryDir(QStringLiteral("/dev/shm/zk-fuzz-usb-XXXXXX"));
        QFile ini(QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("TqvQintra.ini")));
        if (errorFolder->isValid() && ini.open(QIODevice::WriteOnly))
            ini.write("[TqvQintra]\r\nDataFolder=" + errorFolder->path().toLocal8Bit() + "\r\n");
    }
    settings = new TracerSettings(TracerSettings::load(Fuzz::scratchFolder()));
    std::atexit([] {
        delete settings;
        delete errorFolder;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    OneDevice backend;
    backend.packetSize = PacketSizes[data[0] & 3];
    OMAGT5USB port(*settings, "1-1", data[0] & 0x10, false, backend);
    if (!backend.made || !port.openSucceeded())
        std::abort();
    AnsweringDevice &device = *backend.made;
    QByteArray sent;
    for (size_t i = 1; i < size;) {
        const int length = data[i++];
        if (length == 0xFF) {
            device.packets.push_back({{}, true});
            continue;
        }
        const size_t n = std::min<size_t>({size_t(length), size - i, size_t(device.packetSize)});
        const QByteArray bytes(reinterpret_cast<const char *>(data + i), qsizetype(n));
        device.packets.push_back({bytes, false});
        sent += bytes;
        i += n;
    }
    QByteArray received;
    std::vector<unsigned char> buffer(4096);
    // read until every packet is taken and a read gives nothing
    for (std::size_t k = 0;; ++k) {
        const std::uint16_t count = ReadCounts[k % std::size(ReadCounts)];
        const std::uint16_t n = port.UsbRead(buffer.data(), count);
        if (n > count)
            std::abort();
        received.append(reinterpret_cast<const char *>(buffer.data()), n);
        if (device.packets.empty() && n == 0)
            break;
    }
    if (received != sent)
        std::abort();
    return 0;
}
