#pragma once

#include "ComTypes.h"
#include "Guid.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

// The interfaces every component speaks. Each is an abstract class with
// exactly its own slots (no virtual destructor: an object is destroyed by
// its last Release, never by delete through an interface).
namespace com {

struct TypeDesc;

class IUnknown
{
public:
    static Guid iid() { return Guid::literal("{00000000-0000-0000-C000-000000000046}"); }

    // On success *object holds a new reference to the asked interface.
    virtual HRESULT QueryInterface(const Guid &iid, void **object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IDispatch : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{00020400-0000-0000-C000-000000000046}"); }

    virtual HRESULT GetTypeInfoCount(std::uint32_t *count) = 0;
    // The description of the object's dispatch interface; it stays valid
    // as long as the library that holds it is loaded.
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t lcid, const TypeDesc **info) = 0;
    // Names compare without regard to letter case.
    virtual HRESULT GetIDsOfNames(const QStringList &names, std::uint32_t lcid, DispId *ids) = 0;
    // Arguments in their natural order; by-reference arguments are written
    // back into args. result may be null when the caller wants none.
    virtual HRESULT Invoke(DispId member, std::uint32_t lcid, std::uint16_t kind, QVariantList &args, QVariant *result) = 0;

protected:
    ~IDispatch() = default;
};

class IClassFactory : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{00000001-0000-0000-C000-000000000046}"); }

    virtual HRESULT CreateInstance(IUnknown *outer, const Guid &iid, void **object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

class IConnectionPoint : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{B196B286-BAB4-101A-B69C-00AA00341D07}"); }

    virtual HRESULT GetConnectionInterface(Guid *iid) = 0;
    // One sink at a time: a second Advise answers CONNECT_E_ADVISELIMIT.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{B196B284-BAB4-101A-B69C-00AA00341D07}"); }

    virtual HRESULT FindConnectionPoint(const Guid &iid, IConnectionPoint **point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// Saving and loading the persisted properties of a control by name.
class IPersistProperties : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{6D3E1A52-0C47-4B7E-9E0B-3A1F5C2B7D01}"); }

    virtual HRESULT InitNew() = 0;                       // every persisted property to its default
    virtual HRESULT Load(const QVariantMap &values) = 0; // a missing entry takes its default
    virtual HRESULT Save(QVariantMap *values, bool clearDirty) = 0;
    virtual HRESULT IsDirty() = 0;                       // S_OK modified, S_FALSE not

protected:
    ~IPersistProperties() = default;
};

// A font object: a dispatch object with the properties Name (0), Size (2),
// Bold (3), Italic (4), Underline (5), Strikethrough (6), Weight (7) and
// Charset (8).
class IFontDisp : public IDispatch
{
public:
    static Guid iid() { return Guid::literal("{BEF6E003-A874-101A-8BBA-00AA00300CAB}"); }

protected:
    ~IFontDisp() = default;
};

} // namespace com
