#pragma once

#include "ComTypes.h"
#include "Guid.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

// A type library as data: what a host may learn of a library's interfaces,
// event interfaces, classes and enumerations, and the member tables that
// dispatch by id runs on.
namespace com {

enum class MemberKind { Get, Put, PutRef, Method };

enum MemberFlag : int {
    Hidden = 0x1,
    Persisted = 0x2, // saved and loaded by the object's persistence
    NoRetval = 0x4,  // a method whose last pointer argument is by reference, not its result
};

QString memberKindName(MemberKind kind); // "get", "put", "putref", "method"

struct ParamDesc
{
    TypeRef type;
    bool byRef = false;
};

// Calls one member through its interface slot: converts the arguments,
// calls, writes back by-reference arguments and the result. On a failed
// conversion *badArg names the argument.
using SlotInvoker = HRESULT (*)(void *iface, QVariantList &args, QVariant *result, int *badArg);

struct MemberDesc
{
    QString name;
    DispId id = 0;
    MemberKind kind = MemberKind::Method;
    int flags = 0;
    QVariant defaultValue; // persisted properties: the value of a new object
    QString help;
    QList<ParamDesc> params; // the caller's arguments, without the result
    TypeRef result;          // property type for get, put and putref
    SlotInvoker invoke = nullptr;
    int slot = 0; // place in the interface after the seven IUnknown and IDispatch slots, from 0

    bool hidden() const { return flags & Hidden; }
    bool persisted() const { return flags & Persisted; }
    // "get Caption(): BSTR" style line for listings
    QString signature() const;
};

struct EnumItem
{
    QString name;
    std::int32_t value = 0;
};

enum TypeFlag : int {
    TypeDual = 0x1,
    TypeOleAutomation = 0x2,
    TypeCreatable = 0x4,
    TypeControl = 0x8,
    TypeHidden = 0x10,
};

struct TypeDesc
{
    enum class Kind { Interface, DispInterface, CoClass, Enum };

    Kind kind = Kind::Interface;
    QString name;
    Guid guid;
    QString help;
    int flags = 0;
    QList<MemberDesc> members;
    QList<EnumItem> items;           // enumerations
    QString defaultInterface;        // coclasses: the type names
    QString defaultSource;
    const struct TypeLibrary *library = nullptr; // set in a library's own list (TypeLibrary::adopt)

    const MemberDesc *find(DispId id, MemberKind kind) const;
    // DISPID_UNKNOWN when no member has the name (compared without case)
    DispId idOfName(const QString &name) const;
    static QString kindName(Kind kind);
};

struct TypeLibrary
{
    QString name;
    Guid guid;
    int major = 1;
    int minor = 0;
    std::uint32_t lcid = 0;
    QString help;
    QString helpFile;
    QList<TypeDesc> types;
    // Describing the members needs the library registered first (calls by
    // dispatch id work regardless).
    bool describeNeedsRegistration = false;
    // the library's version block: file and product version, and whether it
    // carries the self-registration mark
    QString fileVersion;
    QString productVersion;
    bool selfRegistering = true;

    // Adds a type (a copy that points back at this library); the library
    // must not move afterwards (keep it in a static).
    void add(TypeDesc type);
    void addEnum(const QString &name, const Guid &guid, QList<EnumItem> items);

    QString version() const { return QStringLiteral("%1.%2").arg(major).arg(minor); }
    const TypeDesc *find(const Guid &guid) const;
    const TypeDesc *find(const QString &name) const;
};

} // namespace com
