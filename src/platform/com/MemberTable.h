/*
 * Calls typed COM slots with QVariant arguments and generates the code around those slots from one
 * member list. A call through a table entry enters Invoker::call, which loads each input through
 * Value into a store picked by Param, calls the slot, then saves in-out arguments and the result
 * back into QVariants. The macros at the end build the interface, its boundary, its table and an
 * optional base class that keeps property values in a hash keyed by dispatch id. A type used in a
 * list needs a Value specialisation, or its table entry does not compile.
 */
#pragma once

// An interface's members are written once, as a list macro whose entries
// are
//     X(kind, Name, dispid, flags, default, "help", (parameters), (arguments))
// with kind get, put, putref or method. From that one list come
//   - the abstract interface class with one slot per entry, in list order
//     (get_Name, put_Name, putref_Name, or Name for a method),
//   - a boundary class template that implements every slot by calling the
//     object's impl_<slot> inside the member guard,
//   - the member table that dispatch by id runs on, whose invokers call the
//     very same slots,
// so the place of a slot and its dispatch id cannot drift apart.
//
// Parameter types: bool (VARIANT_BOOL), std::int16_t, std::int32_t,
// std::uint32_t, double, const QString & (BSTR), OleColor, an enumeration
// declared with ZK_COM_ENUM, const QVariant &, IDispatch * or IFontDisp *.
// A pointer to one of them is an out or in-out argument; the last pointer of
// a get or a method is its result (unless the entry carries NoRetval).

#include "ComInterfaces.h"
#include "ComPtr.h"
#include "ErrorInfo.h"
#include "TypeLibrary.h"
#include "Variant.h"

#include <QHash>

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com::detail {

// Left without a definition, so an enumeration that was never declared with ZK_COM_ENUM fails the
// ComEnum test instead of getting an empty name.
template <class T>
struct EnumName; // specialised by ZK_COM_ENUM

// ZK_COM_ENUM has to come before the first use of the type in a member table, because the answer
// to this test must not change once it has been asked.
template <class T>
concept ComEnum = std::is_enum_v<T> && requires { EnumName<T>::name; };

template <class T>
concept Interface = std::is_base_of_v<IUnknown, T>;

// Conversion of one value type to and from QVariant.
template <class T>
struct Value;

// Invoker relies on type(), load() and save() alone, so a new parameter type needs one more
// specialisation with these three and no change there.
template <>
struct Value<bool>
{
    static TypeRef type() { return {VarType::Bool, {}}; }
    // Converts into a temporary first, so out keeps its old value when coerce fails. The other
    // coercing loads below follow the same rule, and stored() depends on it to return an empty
    // value after a failed conversion.
    static HRESULT load(const QVariant &v, bool &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VarType::Bool, &c);
        if (SUCCEEDED(h))
            out = c.toBool();
        return h;
    }
    static QVariant save(bool v) { return v; }
};

// Shares type() and load() among the numeric types; save() stays in each specialisation because
// the matching QVariant type is chosen there by hand.
template <class T, VarType VT>
struct NumberValue
{
    static TypeRef type() { return {VT, {}}; }
    static HRESULT load(const QVariant &v, T &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VT, &c);
        if (SUCCEEDED(h))
            out = c.value<T>();
        return h;
    }
};

template <>
struct Value<std::int16_t> : NumberValue<std::int16_t, VarType::I2>
{
    // A plain QVariant constructor would take the short as an int, so fromValue is used to keep
    // the value 16 bits wide.
    static QVariant save(std::int16_t v) { return QVariant::fromValue(static_cast<short>(v)); }
};
template <>
struct Value<std::int32_t> : NumberValue<std::int32_t, VarType::I4>
{
    static QVariant save(std::int32_t v) { return static_cast<int>(v); }
};
template <>
struct Value<std::uint32_t> : NumberValue<std::uint32_t, VarType::UI4>
{
    // Kept unsigned: 4294967295 stays that number, where a cast to int would turn it into -1.
    static QVariant save(std::uint32_t v) { return static_cast<uint>(v); }
};
template <>
struct Value<double> : NumberValue<double, VarType::R8>
{
    static QVariant save(double v) { return v; }
};

template <>
struct Value<OleColor>
{
    static TypeRef type() { return {VarType::Color, {}}; }
    static HRESULT load(const QVariant &v, OleColor &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VarType::Color, &c);
        if (SUCCEEDED(h))
            out = static_cast<OleColor>(c.toUInt());
        return h;
    }
    static QVariant save(OleColor v) { return static_cast<uint>(v); }
};

template <ComEnum E>
struct Value<E>
{
    static TypeRef type() { return {VarType::I4, QString::fromLatin1(EnumName<E>::name)}; }
    static HRESULT load(const QVariant &v, E &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VarType::I4, &c);
        // The number is cast without comparing it with the enumerators, so a slot can receive a
        // value that none of them names.
        if (SUCCEEDED(h))
            out = static_cast<E>(c.toInt());
        return h;
    }
    static QVariant save(E v) { return static_cast<int>(v); }
};

template <>
struct Value<QString>
{
    static TypeRef type() { return {VarType::Bstr, {}}; }
    static HRESULT load(const QVariant &v, QString &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VarType::Bstr, &c);
        if (SUCCEEDED(h))
            out = c.toString();
        return h;
    }
    static QVariant save(const QString &v) { return v; }
};

template <>
struct Value<QVariant>
{
    static TypeRef type() { return {VarType::Variant, {}}; }
    // Passed on uncoerced with whatever type the caller supplied, so this load cannot fail and the
    // slot has to sort out the type itself.
    static HRESULT load(const QVariant &v, QVariant &out)
    {
        out = v;
        return S_OK;
    }
    static QVariant save(const QVariant &v) { return v; }
};

template <Interface I>
struct Value<ComPtr<I>>
{
    static TypeRef type()
    {
        if constexpr (std::is_same_v<I, IFontDisp>)
            return {VarType::Dispatch, QStringLiteral("IFontDisp")};
        else
            return {VarType::Dispatch, {}};
    }
    static HRESULT load(const QVariant &v, ComPtr<I> &out)
    {
        QVariant c;
        HRESULT h = coerce(v, VarType::Dispatch, &c);
        if (FAILED(h))
            return h;
        ComPtr<IDispatch> d = dispatchOf(c);
        // A null object is a valid argument: out becomes null and the call goes on, so a slot must
        // expect a null pointer for an interface parameter.
        if (!d) {
            out.reset();
            return S_OK;
        }
        // IDispatch is already in hand, so no query is needed. Another interface has to be asked
        // for, and whatever code a failed query gives, the caller sees a type mismatch.
        if constexpr (std::is_same_v<I, IDispatch>) {
            out = d;
            return S_OK;
        } else {
            ComPtr<I> asked = d.template as<I>(&h);
            if (FAILED(h))
                return DISP_E_TYPEMISMATCH;
            out = asked;
            return S_OK;
        }
    }
    static QVariant save(const ComPtr<I> &v) { return dispatchVariant(v.get()); }
};

// How a slot parameter is held, passed and described.
template <class P>
struct Param
{
    using Storage = std::remove_cvref_t<P>;
    // Values and const references are inputs only. Storage drops const and the reference, so a
    // const QString & parameter is held as a QString that callWith owns and the slot reads for the
    // length of the call.
    static constexpr bool out = false;
    static Storage &pass(Storage &s) { return s; }
};

template <Interface I>
struct Param<I *>
{
    using Storage = ComPtr<I>;
    // The ComPtr in the argument store holds a reference while the slot runs, and the slot gets a
    // borrowed pointer. An implementation that keeps the pointer after returning has to take its
    // own reference.
    static constexpr bool out = false;
    static I *pass(Storage &s) { return s.get(); }
};

template <class T>
    requires(!Interface<T> && !std::is_pointer_v<T>)
struct Param<T *>
{
    using Storage = T;
    // True for in-out arguments as well as pure outputs; Invoker decides from position, kind and
    // flags which one, if any, is the result. The store is value-initialised, so a result number
    // starts at 0.
    static constexpr bool out = true;
    static T *pass(Storage &s) { return &s; }
};

template <Interface I>
struct Param<I **>
{
    using Storage = ComPtr<I>;
    static constexpr bool out = true;
    static I **pass(Storage &s) { return s.put(); }
};

// The specialisation below takes the slot's class and parameter types from the member pointer
// itself, so a changed signature in a list entry reaches the conversion code without further
// edits. Flags is a template argument because NoRetval changes the number of inputs at compile
// time.
template <auto Slot, MemberKind Kind, int Flags>
struct Invoker;

template <class I, class... A, HRESULT (I::*Slot)(A...), MemberKind Kind, int Flags>
struct Invoker<Slot, Kind, Flags>
{
    static constexpr std::size_t count = sizeof...(A);
    using Params = std::tuple<A...>;

    // The empty list needs its own branch, because count - 1 would wrap round and
    // std::tuple_element_t would not compile.
    static constexpr bool lastIsOut()
    {
        if constexpr (count == 0)
            return false;
        else
            return Param<std::tuple_element_t<count - 1, Params>>::out;
    }
    // Setters never have a result, even when the last parameter is a pointer. For a method
    // (std::int32_t a, bool *ok) count is 2, hasResult is true and inputs is 1; with NoRetval
    // inputs is 2 and ok comes back through args[1] instead.
    static constexpr bool hasResult =
        (Kind == MemberKind::Get || Kind == MemberKind::Method) && !(Flags & NoRetval) && lastIsOut();
    static constexpr std::size_t inputs = hasResult ? count - 1 : count;

    // The signature holds no slot types, so MemberDesc::invoke can point at it for every member
    // alike. iface must have been converted to void * from an I *; starting from a different base
    // could make the cast yield a wrong address.
    static HRESULT call(void *iface, QVariantList &args, QVariant *result, int *badArg)
    {
        return callWith(static_cast<I *>(iface), args, result, badArg, std::index_sequence_for<A...>{});
    }

    template <std::size_t... N>
    static HRESULT callWith(I *self, QVariantList &args, QVariant *result, int *badArg, std::index_sequence<N...>)
    {
        // Default values are not filled in here: args must already be complete and in declaration
        // order. The check also keeps the args[N] accesses below within range. badArg is left
        // alone on a count mismatch.
        if (static_cast<std::size_t>(args.size()) != inputs)
            return DISP_E_BADPARAMCOUNT;
        std::tuple<typename Param<A>::Storage...> held;
        // The fold runs left to right. If the second of three inputs fails, h takes its error,
        // *badArg becomes 1 and the third is skipped; after a full success *badArg keeps its
        // value. badArg must not be null once there is an input, as it is read and written for
        // each one loaded.
        HRESULT h = S_OK;
        // stop at the first argument that does not convert
        ((N < inputs && SUCCEEDED(h) ? (h = loadArg<N>(args, held), *badArg = FAILED(h) ? int(N) : *badArg) : 0), ...);
        if (FAILED(h))
            return h;
        // Nothing is caught here: turning an exception into an HRESULT is the job of the member
        // guard around the implementation.
        h = (self->*Slot)(Param<A>::pass(std::get<N>(held))...);
        // A failed slot leaves args and *result as they were. After success each in-out argument
        // is written back to its own position in args, so the caller has to pass a list it can
        // read again.
        if (FAILED(h))
            return h;
        ((N < inputs && Param<std::tuple_element_t<N, Params>>::out ? (args[N] = saveArg<N>(held), 0) : 0), ...);
        // The result is never part of args. A null result pointer means the caller does not want
        // the value; for a member without a result the target is cleared, so nothing from an
        // earlier call is left in it.
        if constexpr (hasResult) {
            if (result)
                *result = saveArg<count - 1>(held);
        } else if (result) {
            *result = QVariant();
        }
        return h;
    }

    // Compiled for the index of the result too, but never called for it, since callWith tests N
    // against inputs first.
    template <std::size_t N, class Held>
    static HRESULT loadArg(const QVariantList &args, Held &held)
    {
        using S = typename Param<std::tuple_element_t<N, Params>>::Storage;
        return Value<S>::load(args[N], std::get<N>(held));
    }

    template <std::size_t N, class Held>
    static QVariant saveArg(const Held &held)
    {
        using S = typename Param<std::tuple_element_t<N, Params>>::Storage;
        return Value<S>::save(std::get<N>(held));
    }

    template <std::size_t... N>
    static QList<ParamDesc> paramsWith(std::index_sequence<N...>)
    {
        QList<ParamDesc> list;
        ((N < inputs ? (list.append(ParamDesc{
                            Value<typename Param<std::tuple_element_t<N, Params>>::Storage>::type(),
                            Param<std::tuple_element_t<N, Params>>::out}),
                        0)
                     : 0),
         ...);
        return list;
    }

    // flags repeats the template argument as a run-time value. slot is the entry's position in the
    // list, counted from 0 at the interface's first own member, not from the slots it inherits.
    static MemberDesc describe(const char *name, DispId id, int flags, QVariant defaultValue, const char *help, int slot)
    {
        MemberDesc m;
        m.name = QString::fromLatin1(name);
        m.id = id;
        m.kind = Kind;
        m.flags = flags;
        m.defaultValue = std::move(defaultValue);
        m.help = QString::fromUtf8(help);
        m.slot = slot;
        m.invoke = &call;
        // A setter's last parameter is the property's value, so its type goes into result and it
        // is left out of params. put_Item(std::int32_t index, double value) gives result R8 and
        // params with one I4, as a matching getter would, yet call() still expects two arguments.
        if constexpr (Kind == MemberKind::Put || Kind == MemberKind::PutRef) {
            static_assert(count >= 1, "a property setter takes the value");
            m.result = Value<typename Param<std::tuple_element_t<count - 1, Params>>::Storage>::type();
            m.params = paramsWith(std::make_index_sequence<count - 1>{});
        } else {
            if constexpr (hasResult)
                m.result = Value<typename Param<std::tuple_element_t<count - 1, Params>>::Storage>::type();
            m.params = paramsWith(std::index_sequence_for<A...>{});
        }
        return m;
    }
};

} // namespace com::detail

// Use it outside any namespace and after the enumeration is declared, since it specialises a
// template of com::detail by its full name.
#define ZK_COM_ENUM(Type, Name)                                                                                        \
    template <>                                                                                                        \
    struct com::detail::EnumName<Type>                                                                                 \
    {                                                                                                                  \
        static constexpr const char *name = Name;                                                                      \
    };

// Two steps are needed so that the arguments are expanded before they are pasted: impl_ and
// ZK_COM_SLOT(get, Name) become impl_get_Name. With ## directly the result would be the unusable
// token impl_ZK_COM_SLOT.
#define ZK_COM_CAT_(a, b) a##b
#define ZK_COM_CAT(a, b) ZK_COM_CAT_(a, b)
// The kind word of a list entry is pasted onto these macro names. A kind with no macro of its own
// stays unexpanded and stops the build.
#define ZK_COM_SLOT_get(n) get_##n
#define ZK_COM_SLOT_put(n) put_##n
#define ZK_COM_SLOT_putref(n) putref_##n
#define ZK_COM_SLOT_method(n) n
#define ZK_COM_SLOT(kind, n) ZK_COM_SLOT_##kind(n)
#define ZK_COM_KIND_get com::MemberKind::Get
#define ZK_COM_KIND_put com::MemberKind::Put
#define ZK_COM_KIND_putref com::MemberKind::PutRef
#define ZK_COM_KIND_method com::MemberKind::Method

// Declaration order is the order in the vtable, so inserting or moving an entry shifts the slots
// after it and breaks callers built against the earlier order.
#define ZK_COM_SLOT_DECL(kind, name, id, flags, dflt, help, params, args)                                             \
    virtual com::HRESULT ZK_COM_SLOT(kind, name) params = 0;

// The static_cast makes name lookup start in Impl, so an impl_ function defined there hides a
// stored version from a base. params and args bring their own parentheses, which is why they stand
// directly after the name.
#define ZK_COM_SLOT_BOUNDARY(kind, name, id, flags, dflt, help, params, args)                                         \
    com::HRESULT ZK_COM_SLOT(kind, name) params override                                                               \
    {                                                                                                                  \
        return static_cast<Impl *>(this)->guarded(#name, [&]() -> com::HRESULT {                                       \
            return static_cast<Impl *>(this)->ZK_COM_CAT(impl_, ZK_COM_SLOT(kind, name)) args;                         \
        });                                                                                                            \
    }

// dflt also brings its parentheses: () gives an empty QVariant and (5) gives QVariant(5).
// list.size() is read before the append, so the first entry gets slot 0.
#define ZK_COM_SLOT_DESC(kind, name, id, flags, dflt, help, params, args)                                             \
    list.append(com::detail::Invoker<&ThisInterface::ZK_COM_SLOT(kind, name), ZK_COM_KIND_##kind, (flags)>::describe( \
        #name, (id), (flags), QVariant dflt, help, list.size()));

// In a header: the interface class and its boundary template
// <Name>Boundary<Impl>. Impl derives from the boundary (through ComObject)
// and provides impl_<slot> for every entry.
#define ZK_COM_DECLARE_INTERFACE(Name, MEMBERS)                                                                        \
    class Name : public com::IDispatch                                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        static com::Guid iid();                                                                                        \
        static const com::TypeDesc &typeDesc();                                                                        \
        static QList<com::MemberDesc> memberTable();                                                                   \
        MEMBERS(ZK_COM_SLOT_DECL)                                                                                      \
    protected:                                                                                                         \
        ~Name() = default;                                                                                             \
    };                                                                                                                 \
    template <class Impl>                                                                                              \
    class Name##Boundary : public Name                                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        MEMBERS(ZK_COM_SLOT_BOUNDARY)                                                                                  \
    protected:                                                                                                         \
        ~Name##Boundary() = default;                                                                                   \
    };

// In one source file: the interface's identifier and its description.
// kind is com::TypeDesc::Kind::Interface (dual) or DispInterface.
#define ZK_COM_DEFINE_INTERFACE(Name, MEMBERS, IidText, Kind, Flags, Help)                                             \
    com::Guid Name::iid()                                                                                              \
    {                                                                                                                  \
        static const com::Guid g = com::Guid::literal(IidText);                                                        \
        return g;                                                                                                      \
    }                                                                                                                  \
    QList<com::MemberDesc> Name::memberTable()                                                                         \
    {                                                                                                                  \
        using ThisInterface [[maybe_unused]] = Name;                                                                   \
        QList<com::MemberDesc> list;                                                                                   \
        MEMBERS(ZK_COM_SLOT_DESC)                                                                                      \
        return list;                                                                                                   \
    }                                                                                                                  \
    const com::TypeDesc &Name::typeDesc()                                                                              \
    {                                                                                                                  \
        static const com::TypeDesc desc = [] {                                                                         \
            com::TypeDesc d;                                                                                           \
            d.kind = Kind;                                                                                             \
            d.name = QStringLiteral(#Name);                                                                            \
            d.guid = iid();                                                                                            \
            d.help = QString::fromUtf8(Help);                                                                          \
            d.flags = Flags;                                                                                           \
            d.members = memberTable();                                                                                 \
            return d;                                                                                                  \
        }();                                                                                                           \
        return desc;                                                                                                   \
    }

// Shorthands for member lists: a property's accessors as list entries.
#define ZK_COM_RW(X, Name, id, Type)                                                                                   \
    X(get, Name, id, 0, (), "", (Type * value), (value))                                                               \
    X(put, Name, id, 0, (), "", (Type value), (value))
// X is the macro being applied, so one shorthand serves declarations, boundary, table and stored
// versions alike. ZK_COM_RO(X, Count, 5, std::int32_t) yields get_Count(std::int32_t *value) with
// id 5 and no inputs.
#define ZK_COM_RO(X, Name, id, Type) X(get, Name, id, 0, (), "", (Type * value), (value))
#define ZK_COM_WO(X, Name, id, Type) X(put, Name, id, 0, (), "", (Type value), (value))
// The setter takes a const reference, where ZK_COM_RW would pass the string by value. Both entries
// share one id but occupy two slots, the getter first.
#define ZK_COM_TEXT_RW(X, Name, id)                                                                                    \
    X(get, Name, id, 0, (), "", (QString * value), (value))                                                            \
    X(put, Name, id, 0, (), "", (const QString &value), (value))
#define ZK_COM_TEXT_RO(X, Name, id) X(get, Name, id, 0, (), "", (QString * value), (value))
#define ZK_COM_TEXT_WO(X, Name, id) X(put, Name, id, 0, (), "", (const QString &value), (value))

namespace com::detail {
// Called with a method's whole argument list, which may be empty, so that unused parameters cause
// no warnings.
template <class... T>
void ignoreArguments(T &&...)
{
}
} // namespace com::detail

// Implementations that only store and return: a property's setter keeps the
// value, its getter returns it (a type's empty value until set), a method
// answers E_NOTIMPL. A control derives from <Name><Base> made by
// ZK_COM_DECLARE_STORED and replaces impl_ functions as its members are built.
#define ZK_COM_STORED_get(name, id, params, args)                                                                     \
    com::HRESULT impl_get_##name params { return this->storedGet((id), args); }
// args is a parenthesised expression, so for a list such as (index, value) the comma operator
// leaves the last one: a single value is kept for each id, whatever the index.
#define ZK_COM_STORED_put(name, id, params, args)                                                                     \
    com::HRESULT impl_put_##name params { return this->storedPut((id), args); }
// Uses the same storage as put, so a property with both setters returns whichever value was set
// last.
#define ZK_COM_STORED_putref(name, id, params, args)                                                                  \
    com::HRESULT impl_putref_##name params { return this->storedPut((id), args); }
// Throws instead of returning the code so that a message naming the method can travel with it.
#define ZK_COM_STORED_method(name, id, params, args)                                                                  \
    com::HRESULT impl_##name params                                                                                    \
    {                                                                                                                  \
        com::detail::ignoreArguments args;                                                                             \
        throw com::ComError(com::E_NOTIMPL, QStringLiteral(#name " is not available in this version"));               \
    }
// flags, dflt and help are dropped here, so a default value given in the list goes into the member
// table but not into the storage.
#define ZK_COM_STORED_ENTRY(kind, name, id, flags, dflt, help, params, args) ZK_COM_STORED_##kind(name, id, params, args)

// storedPut inserts before it calls storedChanged, so an override can read the new value with
// stored<T>(id). storeQuietly skips that call, which suits setting a starting value without side
// effects; what it puts in must be convertible by Value<T>::load for the type the getter asks for.
// A std::int32_t of 40 put under id 3 is kept as an int and read back through coerce as 40.
#define ZK_COM_DECLARE_STORED(Name, MEMBERS)                                                                           \
    template <class Base>                                                                                              \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        MEMBERS(ZK_COM_STORED_ENTRY)                                                                                   \
                                                                                                                       \
    protected:                                                                                                         \
        template <class T>                                                                                             \
        com::HRESULT storedGet(com::DispId id, T *out)                                                                 \
        {                                                                                                              \
            const auto it = m_stored.constFind(id);                                                                    \
            if (it == m_stored.constEnd()) {                                                                           \
                *out = T{};                                                                                            \
                return com::S_OK;                                                                                      \
            }                                                                                                          \
            return com::detail::Value<T>::load(it.value(), *out);                                                      \
        }                                                                                                              \
        template <class T>                                                                                             \
        com::HRESULT storedPut(com::DispId id, const T &value)                                                         \
        {                                                                                                              \
            m_stored.insert(id, com::detail::Value<T>::save(value));                                                   \
            storedChanged(id);                                                                                         \
            return com::S_OK;                                                                                          \
        }                                                                                                              \
        /* what a setter does besides storing; may throw to fail the setter */                                         \
        virtual void storedChanged(com::DispId id) { (void)id; }                                                       \
        template <class T>                                                                                             \
        T stored(com::DispId id)                                                                                       \
        {                                                                                                              \
            T value{};                                                                                                 \
            storedGet(id, &value);                                                                                     \
            return value;                                                                                              \
        }                                                                                                              \
        void storeQuietly(com::DispId id, const QVariant &value) { m_stored.insert(id, value); }                       \
                                                                                                                       \
    private:                                                                                                           \
        QHash<com::DispId, QVariant> m_stored;                                                                         \
    };
