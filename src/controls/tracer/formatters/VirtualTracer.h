#pragma once

#include "TRACER.h"
#include "TracerControlEvents.h"

#include <QByteArray>

// Base of the output formatters ("virtual tracers"): a formatter takes the
// TraceShape that GetData filled and builds another device's format into its
// Buffer. It lives for one GetData call on the host's thread: created (event
// 50), SetShape, Build (event 51 first), Buffer read, deleted.
//
// Formatters hold no shape of their own: GetShape and Trace answer -1. Their
// events reach the control's LogAndFire at once; without a control they are
// dropped.
class VirtualTracer : public TRACER
{
public:
    int GetShape(TraceShape *shape) override;
    int Trace() override;
    void SetShape(TraceShape *shape) override;
    void Message(int event, QByteArray text) override;

    // The output as built: Buffer, BufferLength bytes.
    QByteArray output() const;
    // Buffer's size: BufferSize, unless a formatter needed more (VOma).
    int bufferCapacity() const { return m_capacity; }

    TracerControlEvents *const control;

protected:
    VirtualTracer(TracerControlEvents *control, const char *createdText);

    // Places bytes at the start of Buffer and sets BufferLength; Buffer grows
    // when they do not fit.
    void setOutput(const QByteArray &bytes);

    TraceShape *shape = nullptr;

private:
    int m_capacity = BufferSize;
};
