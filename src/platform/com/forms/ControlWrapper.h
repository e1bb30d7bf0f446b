#pragma once

// A host's typed wrapper of one control on a ControlSite, made from the
// control's own member list:
//     class TQVCalcSite : public com::ControlSite {
//     public:
//         using Interface = ITQVCalc;
//         ITQVCALC_OWN_MEMBERS(ZK_COM_WRAPPER_ENTRY)
//     };
// gives Name() for each getter and setName(value) for each setter, both by
// dispatch id, and Name(arguments) for each method, called through the
// interface's slot. Every failure raises ComError.

#include "ControlSite.h"
#include "MemberTable.h"

namespace com::detail {

template <auto Slot>
struct SlotTraits;

template <class I, class... A, HRESULT (I::*Slot)(A...)>
struct SlotTraits<Slot>
{
    using Last = std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>;
    using Storage = typename Param<Last>::Storage;
};

template <auto Slot>
using SlotStorage = typename SlotTraits<Slot>::Storage;

template <auto Slot>
SlotStorage<Slot> getTyped(const ControlSite &site, DispId id)
{
    SlotStorage<Slot> value{};
    const QVariant raw = site.get(id);
    if (HRESULT h = Value<SlotStorage<Slot>>::load(raw, value); FAILED(h))
        throw ComError(h, QStringLiteral("member #%1 answered %2").arg(id).arg(formatValue(raw)));
    return value;
}

template <auto Slot>
void putTyped(ControlSite &site, DispId id, const SlotStorage<Slot> &value)
{
    site.set(id, Value<SlotStorage<Slot>>::save(value));
}

} // namespace com::detail

#define ZK_COM_WRAPPER_get(name, id, params, args)                                                                    \
    com::detail::SlotStorage<&Interface::get_##name> name() const                                                      \
    {                                                                                                                  \
        return com::detail::getTyped<&Interface::get_##name>(*this, (id));                                             \
    }
#define ZK_COM_WRAPPER_put(name, id, params, args)                                                                    \
    void set##name(const com::detail::SlotStorage<&Interface::put_##name> &value)                                      \
    {                                                                                                                  \
        com::detail::putTyped<&Interface::put_##name>(*this, (id), value);                                             \
    }
#define ZK_COM_WRAPPER_putref(name, id, params, args)
#define ZK_COM_WRAPPER_method(name, id, params, args)                                                                 \
    void name params { com::ControlSite::check(queryInterface<Interface>()->name args, QStringLiteral(#name)); }
#define ZK_COM_WRAPPER_ENTRY(kind, name, id, flags, dflt, help, params, args) ZK_COM_WRAPPER_##kind(name, id, params, args)
