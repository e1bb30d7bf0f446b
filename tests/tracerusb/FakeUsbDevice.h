#pragma once

#include "UsbBulkDevice.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <memory>
#include <mutex>

// A USB device played by the test: the result of each opening step, the
// endpoints of interface 0, and what the bulk-in endpoint delivers, one
// entry per transfer (a packet, possibly empty, or an error). An exhausted
// queue times out. Bulk-out transfers are recorded.
struct FakeUsbState
{
    static constexpr int ErrorPipe = -9;
    static constexpr int ErrorOverflow = -8;

    struct In
    {
        QByteArray bytes;
        int error = 0;
    };

    int openResult = 0;
    int claimResult = 0;
    int endpointsResult = 0;
    std::vector<UsbBulkDevice::Endpoint> endpoints{{0x81, true, 64}, {0x02, true, 64}};
    std::deque<In> incoming;
    int writeError = 0;

    QList<QByteArray> written;
    QList<int> readLengths;
    QList<unsigned> readTimeouts;
    int closes = 0;
    std::mutex mutex;
};

class FakeUsbDevice : public UsbBulkDevice
{
public:
    explicit FakeUsbDevice(std::shared_ptr<FakeUsbState> state)
        : m_state(std::move(state))
    {
    }
    int open() override { return m_state->openResult; }
    int claim() override { return m_state->claimResult; }
    int endpoints(std::vector<Endpoint> &out) override
    {
        if (m_state->endpointsResult == 0)
            out = m_state->endpoints;
        return m_state->endpointsResult;
    }
    int bulkTransfer(std::uint8_t endpoint, unsigned char *data, int length, int *transferred,
        unsigned timeoutMs) override
    {
        std::lock_guard lock(m_state->mutex);
        *transferred = 0;
        if (!(endpoint & 0x80)) {
            if (m_state->writeError != 0)
                return m_state->writeError;
            m_state->written.append(QByteArray(reinterpret_cast<const char *>(data), length));
            *transferred = length;
            return 0;
        }
        m_state->readLengths.append(length);
        m_state->readTimeouts.append(timeoutMs);
        if (m_state->incoming.empty())
            return ErrorTimeout;
        const FakeUsbState::In in = m_state->incoming.front();
        m_state->incoming.pop_front();
        if (in.error != 0)
            return in.error;
        // a packet longer than the transfer asked for: libusb reports an
        // overflow and the bytes are gone
        if (in.bytes.size() > length)
            return FakeUsbState::ErrorOverflow;
        std::memcpy(data, in.bytes.constData(), size_t(in.bytes.size()));
        *transferred = int(in.bytes.size());
        return 0;
    }
    void close() override { ++m_state->closes; }
    QByteArray errorText(int error) const override { return "USB error " + QByteArray::number(error); }

private:
    std::shared_ptr<FakeUsbState> m_state;
};

class FakeUsbBackend : public UsbBackend
{
public:
    QByteArray find(std::uint16_t vendor, std::uint16_t product) override
    {
        return present && vendor == this->vendor && product == this->product ? QByteArray("1-7") : QByteArray();
    }
    std::unique_ptr<UsbBulkDevice> device(const QByteArray &path) override
    {
        lastPath = path;
        return std::make_unique<FakeUsbDevice>(state);
    }

    bool present = true;
    std::uint16_t vendor = 0x1234;
    std::uint16_t product = 0x5678;
    QByteArray lastPath;
    std::shared_ptr<FakeUsbState> state = std::make_shared<FakeUsbState>();
};
