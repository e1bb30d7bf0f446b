#pragma once

#include "TracerControlEvents.h"
#include "TracerOMA.h"

#include <QByteArray>

// The importer of an OMA answer record handed to SetData as hexadecimal
// text: the record goes through the OMA data set as a session's answer would,
// and GetShape then serves GetData as after a session. Its events reach the
// control at once, on the caller's thread.
class BufferOMA final : public TracerOMA
{
public:
    explicit BufferOMA(TracerControlEvents *control);

    // Reads the record. Buffer then holds the record's bytes (with FS in
    // front when the text lacked it). 0 after a read record and after the
    // events -305/-304 of a record that is no trace answer; a syntax error's
    // number (or -99 for a text) otherwise.
    int Import(const QByteArray &hex);

    // An importer traces nothing: throws the text "Method not implemented".
    int Trace() override;
    void Message(int event, QByteArray text) override;

private:
    TracerControlEvents *const m_control;
};
