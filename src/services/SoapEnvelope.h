#pragma once

#include "SoapContract.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

// The one writer of requests and the one reader of answers.
//
// A request is a SOAP 1.1 envelope, RPC style with SOAP encoding: in the
// body one element named after the operation, in the interface namespace,
// with one unqualified child per parameter, named as the parameter and typed
// with xsi:type. An answer holds the element named after the operation
// followed by "Response" with the result in its child "return" (inline or as
// a reference to a multi-reference element), or a SOAP fault.

namespace SoapNamespaces {
inline constexpr char16_t Envelope[] = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char16_t Encoding[] = u"http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char16_t Xsd[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t Xsi[] = u"http://www.w3.org/2001/XMLSchema-instance";
} // namespace SoapNamespaces

// Arguments in parameter order, as QString, int, double or bool. Raises
// SoapError(BadRequest) for a wrong count or type, or for a text holding a
// character that XML cannot carry.
QByteArray WriteSoapRequest(
    const SoapContract &contract, const SoapOperation &operation, const QVariantList &arguments);

// The result as QString, int, double or bool; for a record type a
// QVariantMap of its fields (each field present, with its type's default
// when the answer lacks it); an invalid QVariant for a procedure. Raises
// SoapError(Fault) for a SOAP fault and SoapError(BadAnswer) for anything
// that is not the operation's answer.
QVariant ReadSoapAnswer(const QByteArray &answer, const SoapContract &contract, const SoapOperation &operation);
