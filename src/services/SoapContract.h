#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A SOAP contract as a table: the interface's operations in their declared
// order, each with its parameters (names as they go on the wire, types, and
// whether the value is a secret), its result, and the record types that
// travel as results. The messages take the SOAP 1.1 form, RPC style with
// SOAP encoding (see SoapEnvelope.h).

enum class SoapType {
    None, // a procedure's result: nothing
    String, // xsd:string
    Int, // xsd:int, 32 bits
    Double, // xsd:double
    Boolean, // xsd:boolean
    Record, // a record type of the contract (SoapOperation::recordType)
};

// "xsd:string" and so on; empty for None and Record.
QString SoapXsdType(SoapType type);

struct SoapParameter
{
    QString name;
    SoapType type = SoapType::String;
    bool secret = false; // never shown in an error text
};

struct SoapField
{
    QString name;
    SoapType type = SoapType::String;
};

struct SoapRecordType
{
    QString className; // the class the answer is read into
    QString wireName; // the type's name on the wire
    QList<SoapField> fields;
};

struct SoapOperation
{
    QString name;
    QList<SoapParameter> parameters;
    SoapType result = SoapType::String;
    QString recordType; // wire name of the record type when result is Record
};

struct SoapContract
{
    QString interfaceName; // "ITQCalcService"
    QString interfaceNamespace; // namespace of the operation elements
    QString soapActionPattern; // "%operationName%" stands for the operation
    QString typesNamespace; // namespace of the record types
    QString wsdlPath; // default paths on the service host
    QString soapPath;
    QString serviceName; // service and port of the WSDL form
    QString portName;
    QList<SoapOperation> operations;
    QList<SoapRecordType> recordTypes;

    const SoapOperation *operation(QStringView name) const;
    const SoapRecordType *recordTypeByWireName(QStringView wireName) const;
    QString soapAction(const SoapOperation &operation) const;
};

// Short forms for declaring a contract's table.
namespace SoapDeclare {
SoapParameter text(const QString &name);
SoapParameter secret(const QString &name); // a text never shown in an error
SoapParameter int32(const QString &name);
SoapParameter real(const QString &name);
SoapParameter boolean(const QString &name);
SoapOperation function(const QString &name, const QList<SoapParameter> &parameters, SoapType result);
SoapOperation procedure(const QString &name, const QList<SoapParameter> &parameters);
SoapOperation recordFunction(
    const QString &name, const QList<SoapParameter> &parameters, const QString &recordWireName);
} // namespace SoapDeclare
