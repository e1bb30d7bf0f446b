/*
 * Answers lookups on a contract's table and supplies the helpers that build its rows. The
 * SoapDeclare helpers fill SoapParameter and SoapOperation by position, so their value order must
 * match the member order of those structs. SoapProxy then finds an operation by name, and
 * SoapEnvelope uses the row to write the request and read the answer.
 */
#include "SoapContract.h"

using namespace Qt::StringLiterals;

QString SoapXsdType(SoapType type)
{
    switch (type) {
    case SoapType::String:
        return u"xsd:string"_s;
    case SoapType::Int:
        return u"xsd:int"_s;
    case SoapType::Double:
        return u"xsd:double"_s;
    case SoapType::Boolean:
        return u"xsd:boolean"_s;
    case SoapType::None:
    case SoapType::Record:
        break;
    }
    return {};
}

// The match is exact and case-sensitive. The pointer refers into the operations list, so it holds
// only while that list is unchanged.
const SoapOperation *SoapContract::operation(QStringView name) const
{
    for (const SoapOperation &op : operations)
        if (op.name == name)
            return &op;
    return nullptr;
}

const SoapRecordType *SoapContract::recordTypeByWireName(QStringView wireName) const
{
    for (const SoapRecordType &record : recordTypes)
        if (record.wireName == wireName)
            return &record;
    return nullptr;
}

QString SoapContract::soapAction(const SoapOperation &op) const
{
    // Works on a copy, since replace changes its string in place: "urn:Calc#%operationName%" with
    // the operation Add gives "urn:Calc#Add".
    return QString(soapActionPattern).replace(u"%operationName%"_s, op.name);
}

namespace SoapDeclare {

SoapParameter text(const QString &name)
{
    return {name, SoapType::String, false};
}

SoapParameter secret(const QString &name)
{
    return {name, SoapType::String, true};
}

SoapParameter int32(const QString &name)
{
    return {name, SoapType::Int, false};
}

SoapParameter real(const QString &name)
{
    return {name, SoapType::Double, false};
}

SoapParameter boolean(const QString &name)
{
    return {name, SoapType::Boolean, false};
}

SoapOperation function(const QString &name, const QList<SoapParameter> &parameters, SoapType result)
{
    return {name, parameters, result, QString()};
}

SoapOperation procedure(const QString &name, const QList<SoapParameter> &parameters)
{
    return {name, parameters, SoapType::None, QString()};
}

// The wire name must equal the wireName of one of the contract's record types, or ReadSoapAnswer
// raises BadAnswer.
SoapOperation recordFunction(const QString &name, const QList<SoapParameter> &parameters, const QString &recordWireName)
{
    return {name, parameters, SoapType::Record, recordWireName};
}

} // namespace SoapDeclare
