#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Reads XML that came from outside (a service answer, a service
// description) into a document with namespaces processed, through the one
// limited parse of XmlLimits.h (no document type, bounded depth).
bool ParseXmlSafely(const QByteArray &data, QDomDocument &document, QString *error);
