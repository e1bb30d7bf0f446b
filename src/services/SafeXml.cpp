/*
 * Parses outside XML by handing it to ParseXmlLimited with namespaces processed.
 */
#include "SafeXml.h"

#include "XmlLimits.h"

bool ParseXmlSafely(const QByteArray &data, QDomDocument &document, QString *error)
{
    return ParseXmlLimited(data, document, XmlNamespaces::Processed, error);
}
