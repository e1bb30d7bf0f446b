#pragma once

#include <QDomDocument>
#include <QStringView>

// The plainest form of XML, read without the general parser: elements with
// attributes and text, the five predefined entities in text, ASCII names,
// an XML declaration, spacing outside the root. Anything else (comments,
// CDATA, instructions, a document type, character references, entities in
// attribute values, carriage returns, control or surrogate characters, a
// second colon in a name, a fault of form) is "not plain": the caller then
// reads the text with the general parser, which gives its own reasons.
//
// What is plain is well-formed, and the tree built from it is the tree the
// general parser builds with namespaces not processed (text that is only
// spacing left out).
namespace PlainXml {

// The events of a plain reading, in document order. depth counts from 1 at
// the root; at and after are offsets into the text read.
class Events
{
public:
    virtual ~Events() = default;
    virtual void startElement(int depth, QStringView name, qsizetype at) = 0;
    virtual void attribute(QStringView name, QStringView value) = 0;
    // the text between two tags, entities not yet replaced (see Unescape)
    virtual void text(int depth, QStringView raw) = 0;
    virtual void endElement(int depth, qsizetype after) = 0;
};

// Reads a whole document. False when it is not plain; the events then
// stop somewhere.
bool ReadDocument(QStringView text, int maxDepth, Events &events);

// The text with the predefined entities replaced (only plain text).
QString Unescape(QStringView raw);

// The tree of one plain element's text; false when the text is not plain.
bool ReadElementTree(QStringView text, QDomDocument &tree);

} // namespace PlainXml
