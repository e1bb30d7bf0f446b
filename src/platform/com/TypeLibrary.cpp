/*
 * Answers lookups in a type library held as plain data and renders its members and kinds as text
 * for listings. Types enter through add, which links each back to its library; the find functions
 * then scan the lists in order and return pointers into them, or null.
 */
#include "TypeLibrary.h"

namespace com {

using namespace Qt::StringLiterals;

QString memberKindName(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Get:
        return u"get"_s;
    case MemberKind::Put:
        return u"put"_s;
    case MemberKind::PutRef:
        return u"putref"_s;
    case MemberKind::Method:
        return u"method"_s;
    }
    return {};
}

QString MemberDesc::signature() const
{
    QStringList args;
    for (const ParamDesc &p : params)
        args << (p.byRef ? u"ref "_s : QString()) + p.type.displayName();
    // A put carries the property type in result, so it is listed as the last argument: "put
    // Caption(BSTR)" beside "get Caption(): BSTR".
    if (kind == MemberKind::Put || kind == MemberKind::PutRef)
        args << result.displayName();
    QString s = memberKindName(kind) + u' ' + name + u'(' + args.join(u", "_s) + u')';
    if (kind == MemberKind::Get || kind == MemberKind::Method)
        s += u": "_s + result.displayName();
    return s;
}

// The id alone is not enough, because the get and put of one property can share it.
const MemberDesc *TypeDesc::find(DispId id, MemberKind k) const
{
    for (const MemberDesc &m : members) {
        if (m.id == id && m.kind == k)
            return &m;
    }
    return nullptr;
}

DispId TypeDesc::idOfName(const QString &n) const
{
    for (const MemberDesc &m : members) {
        if (m.name.compare(n, Qt::CaseInsensitive) == 0)
            return m.id;
    }
    return DISPID_UNKNOWN;
}

QString TypeDesc::kindName(Kind k)
{
    switch (k) {
    case Kind::Interface:
        return u"interface"_s;
    case Kind::DispInterface:
        return u"dispinterface"_s;
    case Kind::CoClass:
        return u"coclass"_s;
    case Kind::Enum:
        return u"enum"_s;
    }
    return {};
}

void TypeLibrary::add(TypeDesc type)
{
    // Appending may move the stored types, so pointers from an earlier find can become invalid.
    types.append(std::move(type));
    for (TypeDesc &t : types)
        t.library = this;
}

void TypeLibrary::addEnum(const QString &n, const Guid &g, QList<EnumItem> items)
{
    TypeDesc t;
    t.kind = TypeDesc::Kind::Enum;
    t.name = n;
    t.guid = g;
    t.items = std::move(items);
    add(std::move(t));
}

const TypeDesc *TypeLibrary::find(const Guid &g) const
{
    for (const TypeDesc &t : types) {
        // A null guid matches nothing, so types without a guid are not found by it.
        if (t.guid == g && !g.isNull())
            return &t;
    }
    return nullptr;
}

const TypeDesc *TypeLibrary::find(const QString &n) const
{
    for (const TypeDesc &t : types) {
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace com
