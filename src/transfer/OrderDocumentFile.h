#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Reading a b2bRezod order file that another program wrote.

// Files above this size are refused unread: real order documents stay far
// below a megabyte.
inline constexpr qint64 MaxOrderDocumentBytes = 16 * 1024 * 1024;

// The characters of an XML text from its bytes. A byte-order mark (UTF-8,
// UTF-16 either way) decides when there is one, and a declared encoding
// must agree with it; otherwise the declaration decides (UTF-8, UTF-16,
// ISO-8859-1, windows-1252, US-ASCII and the other encodings the system
// knows). Without either, text that is valid UTF-8 is read as UTF-8 and
// anything else as Windows-1252. False, with the reason, for a mark that
// contradicts the declaration, bytes that are invalid in the encoding, or
// an encoding the system does not know.
bool DecodeXmlText(const QByteArray &bytes, QString *text, QString *error);

// Reads the file into the document through the limited parse (no document
// type, so no entity; bounded depth), namespaces not processed, so that
// element names are matched as they are written. False with the reason
// when the file cannot be read, is too big, or is no well-formed XML.
bool ReadOrderDocument(const QString &path, QDomDocument &document, QString *error);
