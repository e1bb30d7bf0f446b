#pragma once

#include <QString>

namespace calcandtrace {

// A message of the calculation service as the control shows it: when its
// characters, taken as Windows-1252 bytes, are UTF-8 with at least one
// multi-byte sequence (text that was decoded once too often), the decoded
// text; otherwise the text as it came.
QString DecodeServiceMessage(const QString &text);

} // namespace calcandtrace
