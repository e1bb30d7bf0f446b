#pragma once

#include <QMap>
#include <QStringList>

#include <functional>
#include <utility>

// The tracer-driver control's settings as the form writes them before a
// tracing run; the next Start uses them. The ids are the control's dispatch
// ids.
enum class TracerProperty : int {
    TracerTyp = 1,
    CharLength = 2,
    StopLength = 3,
    Rate = 4,
    Parity = 5,
    FlowCtrl = 6,
    Port = 7,
    IPAddress = 11,
    IPPort = 12,
};

// What GetData gave: the text, or the failure's class and message.
struct TracerData
{
    bool ok = true;
    QString text;
    QString errorClass;
    QString errorMessage;
};

// The tracer-driver control as the order entry drives it: its settings, the
// start of a session (which runs in the control) and the reading of the
// traced data. The control's events arrive on the GUI thread and go to the
// one handler set.
class TracerControl
{
public:
    using TraceEventHandler = std::function<void(int eventNo, const QString &eventText)>;

    virtual ~TracerControl() = default;
    virtual void setProperty(TracerProperty property, qint64 value) = 0;
    virtual qint64 property(TracerProperty property) const = 0;

    // Whether a control is there to drive; without one the reason says why.
    virtual bool installed() const { return true; }
    virtual QString unavailableReason() const { return {}; }
    // Starts a session with the current settings and returns at once; a
    // control that refuses gives its message, else the text is empty.
    virtual QString Start() = 0;
    // Format 0: the 128-radius text; 100: the record in storage form.
    virtual TracerData GetData(int format) = 0;

    void setTraceEventHandler(TraceEventHandler handler) { m_traceEvent = std::move(handler); }
    // An event of the control, passed to the handler.
    void TraceEvent(int eventNo, const QString &eventText)
    {
        if (m_traceEvent)
            m_traceEvent(eventNo, eventText);
    }

private:
    TraceEventHandler m_traceEvent;
};

// Keeps the values (0 until written) and records every write in order;
// Start is counted, GetData answers what a test queued per format (an empty
// text otherwise).
class TracerControlStandIn final : public TracerControl
{
public:
    QString Start() override
    {
        ++m_starts;
        return {};
    }
    TracerData GetData(int format) override
    {
        m_reads.append(format);
        return m_data.value(format);
    }
    void queueData(int format, const TracerData &data) { m_data.insert(format, data); }
    int starts() const { return m_starts; }
    // The formats read, in order.
    const QList<int> &reads() const { return m_reads; }

    void setProperty(TracerProperty property, qint64 value) override
    {
        m_values.insert(property, value);
        m_writes.append(property);
    }
    qint64 property(TracerProperty property) const override { return m_values.value(property, 0); }
    bool written(TracerProperty property) const { return m_writes.contains(property); }
    const QList<TracerProperty> &writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }

private:
    QMap<TracerProperty, qint64> m_values;
    QList<TracerProperty> m_writes;
    QMap<int, TracerData> m_data;
    QList<int> m_reads;
    int m_starts = 0;
};
