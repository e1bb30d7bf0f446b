#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// Limits of XML that comes from outside, checked before a document tree is
// built from it.

// Elements nest no deeper than this in XML from outside. Real answers of the
// services stay below twenty levels; beyond the limit a document is refused,
// so that neither the tree nor a search through it can grow without bound.
inline constexpr int MaxXmlDepth = 256;

// Reads the text through once without building a tree. False when elements
// nest deeper than maxDepth; error (when given) then says where. Text that is
// not well-formed passes here: the parser that builds the tree reports it.
bool XmlDepthWithin(const QByteArray &xml, int maxDepth = MaxXmlDepth, QString *error = nullptr);
bool XmlDepthWithin(const QString &xml, int maxDepth = MaxXmlDepth, QString *error = nullptr);

// The one parse of XML from outside into a document tree. A document type
// declaration is refused, so no entity of the sender's is ever expanded and
// nothing outside the text is fetched; elements nested deeper than
// MaxXmlDepth refuse the text before any tree is built. The text form reads
// a text whose tags show that it stays within the limit only once, into the
// tree. On failure *error
// (when given) says where and why, without quoting the text. The byte form
// honours the text's encoding declaration; the text form reads the
// characters as they are.
enum class XmlNamespaces { Ignored, Processed };
bool ParseXmlLimited(const QByteArray &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error);
bool ParseXmlLimited(const QString &xml, QDomDocument &document, XmlNamespaces namespaces, QString *error);

// The reasons the limited parse gives, for a reader that checks the same
// limits in its own pass over the text.
QString XmlDocumentTypeRefused(qint64 line);
QString XmlNestedTooDeep(qint64 line, int maxDepth);
QString XmlNotWellFormed(qint64 line, qint64 column, const QString &message);
