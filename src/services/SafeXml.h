#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Reads XML that came from outside (a service answer, a service
// description) into a document with namespaces processed. A document type
// declaration is refused, so no entity of the sender's is ever expanded and
// nothing outside the text is fetched. Elements nested deeper than
// MaxXmlDepth (XmlLimits.h) refuse the text before any tree is built. On
// failure the error says where and why, without quoting the text.
bool ParseXmlSafely(const QByteArray &data, QDomDocument &document, QString *error);
