#include "BufferOMA.h"

#include "Cp1252.h"
#include "QVBsioError.h"

#include <cstring>

BufferOMA::BufferOMA(TracerControlEvents *control) : m_control(control)
{
    ShapeValid = false;
    Message(302, "OMA Reader.");
}

int BufferOMA::Trace()
{
    throw TracerText{"Method not implemented"};
}

void BufferOMA::Message(int event, QByteArray text)
{
    if (m_control)
        m_control->LogAndFire(event, Cp1252::decode(text));
}

int BufferOMA::Import(const QByteArray &hex)
{
    try {
        Message(303, "Scanning OMA data ...");
        // a blank in front holds the place of the FS that a text without
        // one lacks; HexToBuffer refuses texts that would not fit Buffer
        BufferLength = HexToBuffer("20" + hex);
        const bool ownFs = BufferLength > 1 && Buffer[1] == FS;
        if (!ownFs)
            Buffer[0] = FS;
        DataSet.reset();
        const int kind = DataSet.feed(reinterpret_cast<const char *>(Buffer.get()), BufferLength);
        if (kind != 3) {
            Message(-305, "RESPOND_PACKET expected ...");
            return 0;
        }
        if (DataSet.answerMode != 2) {
            Message(-304, "ANS_JOB expected ...");
            return 0;
        }
        // values that do not decode would leave GetShape without a shape
        if (DataSet.valuesRefused)
            throw -30;
        // the record's own bytes stay, as a session's driver keeps them
        if (ownFs) {
            std::memmove(Buffer.get(), Buffer.get() + 1, size_t(BufferLength - 1));
            --BufferLength;
        }
        ShapeValid = true;
        Message(9, "Data successfully scanned.");
        return 0;
    } catch (int n) {
        if (n != -9)
            Message(n, "Syntax error " + QByteArray::number(n) + " in OMA protokoll ...");
        return n;
    } catch (const TracerText &t) {
        Message(-99, t.text);
        return -99;
    }
}
