#pragma once

#include <QString>

// A text of a supplier's service as it is shown: when its characters, taken
// as Windows-1252 bytes, are UTF-8 with at least one multi-byte sequence
// (text that was decoded once too often), the decoded text; otherwise the
// text as it came.
QString DecodeServiceText(const QString &text);
