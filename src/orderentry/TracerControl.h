#pragma once

#include <QMap>
#include <QStringList>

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

class TracerControl
{
public:
    virtual ~TracerControl() = default;
    virtual void setProperty(TracerProperty property, qint64 value) = 0;
    virtual qint64 property(TracerProperty property) const = 0;
};

// Keeps the values (0 until written) and records every write in order.
class TracerControlStandIn final : public TracerControl
{
public:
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
};
