/*
 * Carries what the formatters share: passing events to the control, holding the shape pointer and
 * owning the output buffer.
 */
#include "VirtualTracer.h"

#include "Cp1252.h"

#include <cstring>

VirtualTracer::VirtualTracer(TracerControlEvents *control, const char *createdText)
    : control(control)
{
    // During construction this call reaches the Message of this class, even if a derived class
    // overrides it.
    Message(50, createdText);
}

int VirtualTracer::GetShape(TraceShape *)
{
    return -1;
}

int VirtualTracer::Trace()
{
    return -1;
}

void VirtualTracer::SetShape(TraceShape *shape)
{
    // Only the pointer is kept, so the shape must live until Build has finished.
    this->shape = shape;
}

void VirtualTracer::Message(int event, QByteArray text)
{
    if (control)
        control->LogAndFire(event, Cp1252::decode(text));
}

QByteArray VirtualTracer::output() const
{
    return QByteArray(reinterpret_cast<const char *>(Buffer.get()), BufferLength);
}

void VirtualTracer::setOutput(const QByteArray &bytes)
{
    if (bytes.size() > m_capacity) {
        // The old bytes need no copy, since the new output replaces them from the start.
        Buffer = std::make_unique<unsigned char[]>(size_t(bytes.size()));
        m_capacity = int(bytes.size());
    }
    if (!bytes.isEmpty())
        std::memcpy(Buffer.get(), bytes.constData(), size_t(bytes.size()));
    BufferLength = int(bytes.size());
}
