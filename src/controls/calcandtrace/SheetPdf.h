#pragma once

#include <QByteArray>
#include <QString>

class SoapTransport;

namespace calcandtrace {

// Converts a PostScript sheet to PDF with the calculation service's PStoPDF
// at the library's own default address (install.ini's CalcServiceHost1),
// whatever address a control was given, and returns the text of the
// answer's "content" element (the PDF in Base64, as the service sends it;
// empty when the answer has none). Failures (no address configured, no
// answer, a fault, an answer that is not XML) raise ComError.
QString ConvertSheetToPdf(const QByteArray &postScript, const QString &manufacturer, qint32 customerId,
                          const QString &password, SoapTransport *transport = nullptr);

} // namespace calcandtrace
