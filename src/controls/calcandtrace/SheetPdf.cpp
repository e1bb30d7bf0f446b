/*
 * Encodes a PostScript sheet in Base64, has the calculation service convert it and takes the
 * result out of the XML answer, turning a SOAP failure or unreadable XML into a ComError.
 */
#include "SheetPdf.h"

#include "ControlSettings.h"
#include "DataHelpers.h"
#include "ErrorInfo.h"
#include "Helpers.h"
#include "ITQCalcService.h"
#include "SafeXml.h"
#include "SoapError.h"

using namespace Qt::StringLiterals;

namespace calcandtrace {

QString ConvertSheetToPdf(const QByteArray &postScript, const QString &manufacturer, qint32 customerId,
                          const QString &password, SoapTransport *transport)
{
    const QString host = ControlSettings::required(ControlSettings::CalcServiceHost);
    const QString address = u"http://"_s + host + u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s;
    auto service = GetITQCalcService(true, address, transport, 0);
    QString answer;
    try {
        // Base64 text is plain ASCII, so fromLatin1 loses nothing, whatever bytes the sheet holds.
        answer = service->PStoPDF(manufacturer, customerId, password, QString::fromLatin1(Base64EncodeText(postScript)));
    } catch (const SoapError &e) {
        // Translated here so that callers need not know SoapError; the service's own message is
        // kept in the text.
        throw com::ComError(com::E_FAIL, u"the PDF conversion failed: "_s + e.message());
    }
    QDomDocument doc;
    QString error;
    if (!ParseXmlSafely(answer.toUtf8(), doc, &error))
        throw com::ComError(com::E_FAIL, u"the PDF conversion answered no XML: "_s + error);
    return GetNodeText(FindNodeByName(doc, u"content"_s));
}

} // namespace calcandtrace
