/*
 * Turns a call into request XML and answer XML into a QVariant, both steered by the contract's
 * table. WriteSoapRequest checks count and types before it starts the document, then writes each
 * value in its XML Schema text form. ReadSoapAnswer works inward from the envelope to the result
 * element, follows references inside the body and hands the element to record or scalar. Nothing
 * is kept between calls; failures leave as SoapError, BadRequest while writing, Fault or BadAnswer
 * while reading.
 */
#include "SoapEnvelope.h"

#include "SafeXml.h"
#include "SoapError.h"

#include <QDomDocument>
#include <QLocale>
#include <QVariantMap>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString EnvelopeNs = QString::fromUtf16(SoapNamespaces::Envelope);
const QString EncodingNs = QString::fromUtf16(SoapNamespaces::Encoding);
const QString XsiNs = QString::fromUtf16(SoapNamespaces::Xsi);

[[noreturn]] void badRequest(const QString &reason)
{
    throw SoapError(SoapError::Kind::BadRequest, reason);
}

// Being noreturn matters to the callers: they use the checked value right after the call, and the
// Boolean case of scalar relies on it not to run into the next case.
[[noreturn]] void badAnswer(const QString &reason)
{
    throw SoapError(SoapError::Kind::BadAnswer, reason);
}

// The Char range of XML 1.0: tab, LF and CR are the only control characters below U+0020, and the
// surrogates, U+FFFE and U+FFFF are left out.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The one mapping from contract types to Qt types: WriteSoapRequest checks arguments against it,
// and record takes the default of a missing field from it.
QMetaType::Type metaTypeOf(SoapType type)
{
    switch (type) {
    case SoapType::String:
        return QMetaType::QString;
    case SoapType::Int:
        return QMetaType::Int;
    case SoapType::Double:
        return QMetaType::Double;
    case SoapType::Boolean:
        return QMetaType::Bool;
    case SoapType::None:
    case SoapType::Record:
        break;
    }
    return QMetaType::UnknownType;
}

QString lexicalDouble(double value)
{
    // XML Schema spells the special values NaN, INF and -INF, which differs from QString::number,
    // so they are handled first.
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value > 0 ? u"INF"_s : u"-INF"_s;
    // The shortest form that reads back as the same double: 0.1 goes out as 0.1, without a tail of
    // rounding digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A CR is written as a character reference: as a raw byte the receiver's
// parser would turn it into LF.
void writeText(QXmlStreamWriter &writer, const SoapParameter &parameter, const QString &text)
{
    // The whole text is checked before any of it is written. The error names the parameter and the
    // character's code but not the text, which may be a secret.
    for (char32_t c : text.toUcs4())
        if (!isXmlChar(c))
            badRequest(u"the text of parameter %1 holds the character U+%2, which XML cannot carry"_s.arg(
                parameter.name, QString::number(uint(c), 16).toUpper()));
    // Each gap between two pieces stands for one CR: "a\r\nb" splits into "a" and "\nb" and is
    // written as a, the reference, then LF and b. A lone CR gives two empty pieces and one
    // reference.
    const QStringList lines = text.split(u'\r');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(u"#13"_s);
        if (!lines[i].isEmpty())
            writer.writeCharacters(lines[i]);
    }
}

// Called for the parameters that are not strings; strings go through writeText, which checks their
// characters and keeps their CRs.
QString lexical(const SoapParameter &parameter, const QVariant &value)
{
    switch (parameter.type) {
    case SoapType::Int:
        return QString::number(value.toInt());
    case SoapType::Double:
        return lexicalDouble(value.toDouble());
    case SoapType::Boolean:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return value.toString();
    }
}

// Makes text from an answer fit for an error message: runs of white space become one space, and
// beyond 40 characters the rest is replaced by an ellipsis.
QString shortened(const QString &text)
{
    const QString simple = text.simplified();
    return simple.size() > 40 ? simple.left(40) + u"…"_s : simple;
}

// Ignores the namespace, so qualified and unqualified children both match. Returns a null element
// when there is no match; a null parent gives the same, which lets ReadSoapAnswer read the text of
// a fault part that is absent.
QDomElement childByLocalName(const QDomElement &parent, const QString &name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == name)
            return e;
    return {};
}

// The first element below the scope, in document order, with that id; the
// walk needs no call stack of the document's depth.
QDomElement findById(const QDomElement &scope, const QString &id)
{
    QDomElement e = scope.firstChildElement();
    while (!e.isNull()) {
        if (e.attribute(u"id"_s) == id)
            return e;
        // Children come before siblings, which makes the walk follow document order.
        if (const QDomElement child = e.firstChildElement(); !child.isNull()) {
            e = child;
            continue;
        }
        // At a leaf, climbs until an element has a next sibling. Reaching the scope means that
        // everything below it was visited; without that stop the walk would go on into the scope's
        // own siblings.
        while (!e.isNull() && e != scope && e.nextSiblingElement().isNull())
            e = e.parentNode().toElement();
        if (e.isNull() || e == scope)
            break;
        e = e.nextSiblingElement();
    }
    return {};
}

// Follows a multi-reference: <return href="#1"/> stands for the element
// with id="1" in the body.
QDomElement resolved(QDomElement element, const QDomElement &body)
{
    // The bound ends the loop when references form a circle, such as an element whose href names
    // its own id.
    for (int hops = 0; hops < 8 && element.hasAttribute(u"href"_s); ++hops) {
        const QString href = element.attribute(u"href"_s);
        if (!href.startsWith(u'#'))
            badAnswer(u"the answer refers to %1 outside the message"_s.arg(shortened(href)));
        // The search covers the whole body, because a multi-reference element may stand beside the
        // response element instead of inside it.
        const QDomElement target = findById(body, href.mid(1));
        if (target.isNull())
            badAnswer(u"the answer refers to the missing element %1"_s.arg(shortened(href)));
        element = target;
    }
    return element;
}

bool isNil(const QDomElement &element)
{
    const QString nil = element.attributeNS(XsiNs, u"nil"_s).trimmed();
    return nil == u"true"_s || nil == u"1"_s;
}

// Converts the text of one element to the QVariant type that belongs to the contract type. A nil
// element gives the type's default: an empty string, 0, 0.0 or false. The caller resolves
// references first; what names the value in error texts.
QVariant scalar(const QDomElement &element, SoapType type, const QString &what)
{
    const bool nil = isNil(element);
    const QString text = nil ? QString() : element.text();
    const QString trimmed = text.trimmed();
    switch (type) {
    case SoapType::String:
        // A string keeps its white space; the other types are read from the trimmed text.
        return text;
    case SoapType::Int: {
        if (nil)
            return 0;
        bool ok = false;
        // toInt also fails on overflow, so 2147483647 is accepted and 2147483648 raises BadAnswer,
        // as does an empty element that is not nil.
        const int value = trimmed.toInt(&ok, 10);
        if (!ok)
            badAnswer(u"%1 \"%2\" is not a whole number"_s.arg(what, shortened(text)));
        return value;
    }
    case SoapType::Double: {
        if (nil)
            return 0.0;
        if (trimmed == u"INF"_s)
            return HUGE_VAL;
        if (trimmed == u"-INF"_s)
            return -HUGE_VAL;
        if (trimmed == u"NaN"_s)
            return std::nan("");
        bool ok = false;
        // The C locale keeps the decimal point a point, whatever locale the program runs in.
        const double value = QLocale::c().toDouble(trimmed, &ok);
        if (!ok)
            badAnswer(u"%1 \"%2\" is not a number"_s.arg(what, shortened(text)));
        return value;
    }
    case SoapType::Boolean:
        if (nil)
            return false;
        if (trimmed == u"true"_s || trimmed == u"1"_s)
            return true;
        if (trimmed == u"false"_s || trimmed == u"0"_s)
            return false;
        badAnswer(u"%1 \"%2\" is not a boolean"_s.arg(what, shortened(text)));
    case SoapType::None:
    case SoapType::Record:
        break;
    }
    return {};
}

QVariantMap record(const QDomElement &element, const QDomElement &body, const SoapRecordType &type)
{
    // The type attribute is optional. When present, only the part after the last colon counts,
    // since the sender chooses the prefix: NS2:TResult matches the wire name TResult.
    const QString xsiType = element.attributeNS(XsiNs, u"type"_s);
    if (!xsiType.isEmpty() && xsiType.section(u':', -1) != type.wireName)
        badAnswer(u"the result has the type %1, not %2"_s.arg(shortened(xsiType), type.wireName));
    QVariantMap fields;
    for (const SoapField &field : type.fields) {
        const QDomElement child = childByLocalName(element, field.name);
        // Each field of the contract gets an entry. A missing child gives a default value of the
        // field's type, so an Int field reads as 0; a present child may itself be a reference into
        // the body. Children that the contract does not list are ignored.
        fields.insert(field.name, child.isNull()
                                      ? QVariant(QMetaType(metaTypeOf(field.type)))
                                      : scalar(resolved(child, body), field.type, u"the field %1"_s.arg(field.name)));
    }
    return fields;
}

} // namespace

QByteArray WriteSoapRequest(const SoapContract &contract, const SoapOperation &operation, const QVariantList &arguments)
{
    // Must come before the loops below, which index parameters and arguments together.
    if (arguments.size() != operation.parameters.size())
        badRequest(u"%1 takes %2 arguments, not %3"_s.arg(operation.name)
                       .arg(operation.parameters.size())
                       .arg(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const SoapParameter &parameter = operation.parameters[i];
        // The types must match exactly and nothing is converted: an int passed for a Double
        // parameter is refused, so callers pass 2.0 and not 2.
        if (arguments[i].metaType().id() != metaTypeOf(parameter.type))
            badRequest(u"the argument %1 of %2 has the type %3, not %4"_s.arg(parameter.name, operation.name,
                QString::fromLatin1(arguments[i].metaType().name()), SoapXsdType(parameter.type)));
    }

    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    // Declarations written before a start element belong to the next element, so these four land
    // on Envelope and their prefixes hold for the whole message.
    writer.writeNamespace(EnvelopeNs, u"SOAP-ENV"_s);
    writer.writeNamespace(QString::fromUtf16(SoapNamespaces::Xsd), u"xsd"_s);
    writer.writeNamespace(XsiNs, u"xsi"_s);
    writer.writeNamespace(EncodingNs, u"SOAP-ENC"_s);
    writer.writeStartElement(EnvelopeNs, u"Envelope"_s);
    writer.writeStartElement(EnvelopeNs, u"Body"_s);
    writer.writeAttribute(EnvelopeNs, u"encodingStyle"_s, EncodingNs);
    // closes the body's start tag, so that the declaration goes to the operation element
    writer.writeCharacters(QString());
    writer.writeNamespace(contract.interfaceNamespace, u"NS1"_s);
    writer.writeStartElement(contract.interfaceNamespace, operation.name);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const SoapParameter &parameter = operation.parameters[i];
        // Written without a namespace, which keeps the parameter element unqualified. The
        // attribute must follow at once, before any text closes the start tag.
        writer.writeStartElement(parameter.name);
        writer.writeAttribute(XsiNs, u"type"_s, SoapXsdType(parameter.type));
        if (parameter.type == SoapType::String)
            writeText(writer, parameter, arguments[i].toString());
        else
            writer.writeCharacters(lexical(parameter, arguments[i]));
        writer.writeEndElement();
    }
    // Closes the operation element, Body and Envelope, which are still open here.
    writer.writeEndDocument();
    return out;
}

QVariant ReadSoapAnswer(const QByteArray &answer, const SoapContract &contract, const SoapOperation &operation)
{
    QDomDocument document;
    QString error;
    if (answer.isEmpty())
        badAnswer(u"the answer is empty"_s);
    if (!ParseXmlSafely(answer, document, &error))
        badAnswer(u"the answer is not well-formed XML (%1)"_s.arg(error));
    const QDomElement envelope = document.documentElement();
    // Compares local name and namespace, never the prefix, which each service may choose freely.
    if (envelope.localName() != u"Envelope"_s || envelope.namespaceURI() != EnvelopeNs)
        badAnswer(u"the answer is not a SOAP 1.1 envelope"_s);
    QDomElement body;
    for (QDomElement e = envelope.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == u"Body"_s && e.namespaceURI() == EnvelopeNs)
            body = e;
    if (body.isNull())
        badAnswer(u"the answer has no SOAP body"_s);
    const QDomElement first = body.firstChildElement();
    if (first.isNull())
        badAnswer(u"the answer's SOAP body is empty"_s);
    // Must be tested before the response name, or a fault would be reported as an unexpected
    // element. Code and text also travel separately in the error, so that callers need not take
    // the message apart.
    if (first.localName() == u"Fault"_s && first.namespaceURI() == EnvelopeNs) {
        const QString code = childByLocalName(first, u"faultcode"_s).text().trimmed();
        const QString text = childByLocalName(first, u"faultstring"_s).text().trimmed();
        throw SoapError(SoapError::Kind::Fault, u"the service reported a fault: %1 (%2)"_s.arg(text, code), code, text);
    }
    const QString expected = operation.name + u"Response"_s;
    if (first.localName() != expected)
        badAnswer(u"the answer holds %1 instead of %2"_s.arg(shortened(first.localName()), expected));
    // The response element has been checked by now, so a procedure that returns an invalid
    // QVariant was really answered.
    if (operation.result == SoapType::None)
        return {};
    const QDomElement ret = childByLocalName(first, u"return"_s);
    if (ret.isNull())
        badAnswer(u"the answer carries no result"_s);
    const QDomElement value = resolved(ret, body);
    if (operation.result == SoapType::Record) {
        const SoapRecordType *type = contract.recordTypeByWireName(operation.recordType);
        if (!type)
            badAnswer(u"the contract has no record type %1"_s.arg(operation.recordType));
        return record(value, body, *type);
    }
    return scalar(value, operation.result, u"the result"_s);
}
