#pragma once

// The tracer control: its properties, Start and Stop with the session
// worker, the event path from the worker to the host's thread, and its
// drawing; and its (empty) property page.

#include "ComObject.h"
#include "Module.h"
#include "QintraSession.h"
#include "TqvQintraInterfaces.h"
#include "TracerControlEvents.h"
#include "WidgetObject.h"

#include <QObject>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace qintra {

class QintraControl;

// Carries the events of a session's worker and driver to the control on
// the thread that created it, in the order posted. The worker and the
// driver keep it; once the control is gone, posting does nothing.
class SessionChannel final : public TracerEventSink, public std::enable_shared_from_this<SessionChannel>
{
public:
    void post(int event, const QString &text) override;

private:
    friend class QintraControl;
    friend class ChannelContext;
    // On the control's thread: hands every queued event to the control.
    void drain();

    std::mutex m_mutex;
    QintraControl *m_target = nullptr;
    QObject *m_context = nullptr;
    std::deque<std::pair<int, QString>> m_queue;
    bool m_wakePending = false;
};

// Lives on the control's thread; a posted wake-up drains the channel there.
class ChannelContext final : public QObject
{
public:
    explicit ChannelContext(SessionChannel &channel) : m_channel(channel) {}

protected:
    void customEvent(QEvent *) override { m_channel.drain(); }

private:
    SessionChannel &m_channel;
};

// The current driver of a control, shared with its worker: the worker and
// Stop replace or drop it under the process-wide driver lock.
struct DriverSlot
{
    std::shared_ptr<TRACER> driver;
    std::atomic<bool> workerAlive{false};
};

class QintraControl final : public com::WidgetObject<DTqvQintraBoundary<QintraControl>>, public TracerControlEvents
{
public:
    explicit QintraControl(const com::ClassInfo &info);
    ~QintraControl() override;

    com::HRESULT impl_get_TracerTyp(std::int16_t *v) { return get(m_values.tracerTyp, v); }
    com::HRESULT impl_put_TracerTyp(std::int16_t v) { return put(m_values.tracerTyp, v); }
    com::HRESULT impl_get_CharLength(std::int16_t *v) { return get(m_values.charLength, v); }
    com::HRESULT impl_put_CharLength(std::int16_t v) { return put(m_values.charLength, v); }
    com::HRESULT impl_get_StopLength(std::int16_t *v) { return get(m_values.stopLength, v); }
    com::HRESULT impl_put_StopLength(std::int16_t v) { return put(m_values.stopLength, v); }
    com::HRESULT impl_get_Rate(std::int32_t *v) { return get(m_values.rate, v); }
    com::HRESULT impl_put_Rate(std::int32_t v) { return put(m_values.rate, v); }
    com::HRESULT impl_get_Parity(std::int16_t *v) { return get(m_values.parity, v); }
    com::HRESULT impl_put_Parity(std::int16_t v) { return put(m_values.parity, v); }
    com::HRESULT impl_get_FlowCtrl(std::int16_t *v) { return get(m_values.flowCtrl, v); }
    com::HRESULT impl_put_FlowCtrl(std::int16_t v) { return put(m_values.flowCtrl, v); }
    com::HRESULT impl_get_Port(std::int16_t *v) { return get(m_values.port, v); }
    com::HRESULT impl_put_Port(std::int16_t v) { return put(m_values.port, v); }
    com::HRESULT impl_get_IPAddress(std::uint32_t *v) { return get(m_values.ipAddress, v); }
    com::HRESULT impl_put_IPAddress(std::uint32_t v) { return put(m_values.ipAddress, v); }
    com::HRESULT impl_get_IPPort(std::uint32_t *v) { return get(m_values.ipPort, v); }
    com::HRESULT impl_put_IPPort(std::uint32_t v) { return put(m_values.ipPort, v); }
    com::HRESULT impl_get_IPAddrAlt(std::int32_t *v)
    {
        *v = static_cast<std::int32_t>(m_values.ipAddress);
        return com::S_OK;
    }
    com::HRESULT impl_put_IPAddrAlt(std::int32_t v) { return put(m_values.ipAddress, static_cast<std::uint32_t>(v)); }
    com::HRESULT impl_get_IPPortAlt(std::int32_t *v)
    {
        *v = static_cast<std::int32_t>(m_values.ipPort);
        return com::S_OK;
    }
    com::HRESULT impl_put_IPPortAlt(std::int32_t v) { return put(m_values.ipPort, static_cast<std::uint32_t>(v)); }

    com::HRESULT impl_Start(std::int16_t *result);
    com::HRESULT impl_Stop(std::int16_t *result);
    com::HRESULT impl_GetData(std::int16_t format, QString *result);
    com::HRESULT impl_SetData(std::int16_t format, const QString &data, std::int16_t *result);
    com::HRESULT impl_GetIPTracers(QString *result);

    // Writes the event log line (debug level 1 and above) and fires
    // TraceEvent; on the creator's thread.
    void logAndFire(int number, const QString &text);
    // The same, for the output formatters and the OMA importer.
    void LogAndFire(int event, const QString &text) override { logAndFire(event, text); }

    int debugLevel() const { return m_debugLevel; }

private:
    template <class T>
    com::HRESULT get(const T &field, T *v)
    {
        *v = field;
        return com::S_OK;
    }
    template <class T>
    com::HRESULT put(T &field, T v)
    {
        field = v;
        setModified();
        return com::S_OK;
    }

    bool markerOpens(const QString &name) const;
    void readParameterFile();
    short stop(bool withEvents);
    short setData(std::int16_t format, const QString &data);
    void importFromFile();

    TracerSettings m_files;
    ConnectionValues m_values;
    std::int32_t m_debugLevel = 0;
    std::shared_ptr<SessionChannel> m_channel;
    ChannelContext m_context;
    std::shared_ptr<DriverSlot> m_slot;
    std::thread m_worker;
};

class QintraPropertyPage final : public com::WidgetObject<DTqvQintraPageBoundary<QintraPropertyPage>>
{
public:
    explicit QintraPropertyPage(const com::ClassInfo &info);
};

// The library's classes: the control and its property page.
const com::ModuleInfo &moduleInfo();

} // namespace qintra
