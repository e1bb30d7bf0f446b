/*
 * Implements what component objects share: reference counting, events, persistence and late-bound
 * calls driven by the member table of primaryType. ObjectCore owns the count, and its Connection
 * and Persistence parts forward AddRef and Release to it, so a reference to a part keeps the whole
 * object alive. Calls from outside pass enterCall first, which ties them to the creating thread.
 * Events go the other way, through fire to the one sink in m_sink, and an event raised on another
 * thread is queued to the creating thread by EventPoster.
 */
#include "ComObject.h"

#include "Module.h"

#include <QMetaObject>

namespace com {

using namespace Qt::StringLiterals;

// May be called from any thread. The mutex is held until the call is queued, and the destructor
// clears m_target under the same mutex, so target cannot vanish in between. Once the object is
// gone, events are dropped silently.
void EventPoster::post(DispId id, const QVariantList &args)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_target)
        return;
    ObjectCore *target = m_target;
    // With m_context as the context object, Qt runs the lambda in that object's thread and
    // discards it if the context is destroyed first, so the captured target is not used after its
    // end.
    QMetaObject::invokeMethod(
        &target->m_context,
        [target, id, args]() {
            QVariantList copy = args;
            target->fire(id, copy);
        },
        Qt::QueuedConnection);
}

// The connection point of the object's events and its container: parts of
// the object that share its reference count.
class ObjectCore::Connection final : public IConnectionPointContainer, public IConnectionPoint
{
public:
    explicit Connection(ObjectCore &owner) : m_owner(owner) {}

    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        // Only the connection point is answered here. Other interfaces are asked of the primary
        // dispatch, so a query through this part gives the same answer as one on the object
        // itself.
        if (iid == IConnectionPoint::iid()) {
            *object = static_cast<IConnectionPoint *>(this);
            m_owner.coreAddRef();
            return S_OK;
        }
        return m_owner.primaryDispatch()->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return m_owner.coreAddRef(); }
    std::uint32_t Release() override { return m_owner.coreRelease(); }

    HRESULT FindConnectionPoint(const Guid &iid, IConnectionPoint **point) override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (iid != m_owner.m_class.eventInterface)
            return fail(CONNECT_E_NOCONNECTION, m_owner.source(), u"no connection point for "_s + iid.toString());
        *point = static_cast<IConnectionPoint *>(this);
        m_owner.coreAddRef();
        return S_OK;
    }

    HRESULT GetConnectionInterface(Guid *iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = m_owner.m_class.eventInterface;
        return S_OK;
    }

    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override
    {
        if (HRESULT h = m_owner.enterCall("Advise"); FAILED(h))
            return h;
        if (!sink || !cookie)
            return E_POINTER;
        if (m_owner.m_sink)
            return fail(CONNECT_E_ADVISELIMIT, m_owner.source(), u"a sink is already connected"_s);
        ComPtr<IDispatch> d;
        // The sink may implement the event interface itself or plain IDispatch. The event
        // interface is asked first, and either answer is kept as an IDispatch, which is all that
        // fire needs.
        if (FAILED(sink->QueryInterface(m_owner.m_class.eventInterface, d.putVoid())) &&
            FAILED(sink->QueryInterface(IDispatch::iid(), d.putVoid())))
            return fail(hr(0x80040202), m_owner.source(), u"the sink has no dispatch interface"_s);
        // The stored reference keeps the sink alive until Unadvise or the object's end. Cookies
        // count up from 1 and are not reused at once: after a disconnect the next sink gets 2, and
        // an Unadvise with 1 is then refused.
        m_owner.m_sink = d;
        *cookie = ++m_lastCookie;
        m_owner.sinkChanged(d.get());
        return S_OK;
    }

    HRESULT Unadvise(std::uint32_t cookie) override
    {
        if (HRESULT h = m_owner.enterCall("Unadvise"); FAILED(h))
            return h;
        if (!m_owner.m_sink || cookie != m_lastCookie)
            return fail(CONNECT_E_NOCONNECTION, m_owner.source(), u"no such connection"_s);
        m_owner.m_sink.reset();
        m_owner.sinkChanged(nullptr);
        return S_OK;
    }

private:
    ObjectCore &m_owner;
    std::uint32_t m_lastCookie = 0;
};

// Saves and loads the properties the member table marks as persisted,
// through the object's own dispatch, so a setter's rules apply on load.
class ObjectCore::Persistence final : public IPersistProperties
{
public:
    explicit Persistence(ObjectCore &owner) : m_owner(owner) {}

    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        return m_owner.primaryDispatch()->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return m_owner.coreAddRef(); }
    std::uint32_t Release() override { return m_owner.coreRelease(); }

    // With an empty map, each persisted property falls back to its default value.
    HRESULT InitNew() override { return Load({}); }

    HRESULT Load(const QVariantMap &values) override
    {
        if (HRESULT h = m_owner.enterCall("Load"); FAILED(h))
            return h;
        // Only members of kind Put are written, in table order. The first setter that fails ends
        // the load: properties before it keep their new values, and m_modified is not cleared.
        for (const MemberDesc &m : m_owner.primaryType().members) {
            if (!m.persisted() || m.kind != MemberKind::Put)
                continue;
            QVariantList args{values.value(m.name, m.defaultValue)};
            if (HRESULT h = m_owner.primaryDispatch()->Invoke(m.id, 0, PropertyPut, args, nullptr); FAILED(h))
                return h;
        }
        // Cleared last, because the setters run above may have marked the object as modified.
        m_owner.m_modified = false;
        return S_OK;
    }

    HRESULT Save(QVariantMap *values, bool clearDirty) override
    {
        if (HRESULT h = m_owner.enterCall("Save"); FAILED(h))
            return h;
        if (!values)
            return E_POINTER;
        // Collected in a local map, so a failing getter leaves the caller's map and the modified
        // mark untouched.
        QVariantMap saved;
        for (const MemberDesc &m : m_owner.primaryType().members) {
            if (!m.persisted() || m.kind != MemberKind::Get)
                continue;
            QVariantList args;
            QVariant value;
            if (HRESULT h = m_owner.primaryDispatch()->Invoke(m.id, 0, PropertyGet, args, &value); FAILED(h))
                return h;
            saved.insert(m.name, value);
        }
        *values = saved;
        if (clearDirty)
            m_owner.m_modified = false;
        return S_OK;
    }

    HRESULT IsDirty() override { return m_owner.m_modified ? S_OK : S_FALSE; }

private:
    ObjectCore &m_owner;
};

ObjectCore::ObjectCore(const ClassInfo &info)
    : m_class(info), m_thread(QThread::currentThread()), m_poster(std::make_shared<EventPoster>())
{
    m_poster->m_target = this;
    Module::objectCreated();
}

ObjectCore::~ObjectCore()
{
    {
        // Taking the mutex waits for a post under way on another thread. Later posts find no
        // target and return.
        std::lock_guard<std::mutex> guard(m_poster->m_mutex);
        m_poster->m_target = nullptr;
    }
    // The sink is released while the object still counts in Module, since objectDestroyed comes
    // after it.
    m_sink.reset();
    Module::objectDestroyed();
}

std::uint32_t ObjectCore::coreAddRef()
{
    return ++m_refs;
}

std::uint32_t ObjectCore::coreRelease()
{
    // The last Release inside a running call on the object's own thread only sets
    // m_releasePending, because deleting here would pull the object away from under that call.
    const std::uint32_t left = --m_refs;
    if (left == 0) {
        if (m_activeCalls > 0 && QThread::currentThread() == m_thread)
            m_releasePending = true;
        else
            delete this;
    }
    return left;
}

QString ObjectCore::source() const
{
    if (!m_class.progId.isEmpty())
        return m_class.progId;
    return m_class.name;
}

QString ObjectCore::memberSource(const char *member) const
{
    return source() + u'.' + QString::fromLatin1(member);
}

HRESULT ObjectCore::enterCall(const char *member)
{
    // The thread is compared before any other state is read. The old error information is cleared
    // only when the call is admitted, so a text set by a refusal survives for the caller.
    if (QThread::currentThread() != m_thread)
        return fail(RPC_E_WRONG_THREAD, memberSource(member),
                    u"the object was called from another thread than the one that created it"_s);
    if (HRESULT h = checkState(); FAILED(h))
        return h;
    clearErrorInfo();
    return S_OK;
}

void ObjectCore::fire(DispId id)
{
    QVariantList args;
    fire(id, args);
}

void ObjectCore::fire(DispId id, QVariantList &args)
{
    // The queued call comes back through fire on the right thread. It carries a copy of args, so
    // what a sink writes back does not reach this caller.
    if (QThread::currentThread() != m_thread) {
        post(id, args);
        return;
    }
    if (!m_sink)
        return;
    // the sink may release the object or disconnect while it runs; an
    // object already being destroyed (its destroy event) is not revived
    ComPtr<IDispatch> sink = m_sink;
    // With a count of 0 the destructor may be running, and an AddRef and Release pair would bring
    // the count back to 0 and delete a second time. Otherwise the extra reference keeps the object
    // alive until the sink returns.
    const bool alive = m_refs.load() > 0;
    if (alive)
        coreAddRef();
    sink->Invoke(id, 0, Method, args, nullptr);
    if (alive)
        coreRelease();
}

HRESULT ObjectCore::coreQueryInterface(const Guid &iid, void **object)
{
    // Both parts are made at the first request and kept for the object's life. A class without an
    // event interface has no connection point.
    if (!m_class.eventInterface.isNull() &&
        (iid == IConnectionPointContainer::iid() || iid == IConnectionPoint::iid())) {
        if (!m_connection)
            m_connection = std::make_unique<Connection>(*this);
        *object = iid == IConnectionPoint::iid() ? static_cast<void *>(static_cast<IConnectionPoint *>(m_connection.get()))
                                                 : static_cast<IConnectionPointContainer *>(m_connection.get());
        coreAddRef();
        return S_OK;
    }
    if (iid == IPersistProperties::iid()) {
        // Persistence is offered only if at least one member is persisted. Otherwise the query
        // ends in E_NOINTERFACE.
        bool any = false;
        for (const MemberDesc &m : primaryType().members)
            any = any || m.persisted();
        if (any) {
            if (!m_persistence)
                m_persistence = std::make_unique<Persistence>(*this);
            *object = static_cast<IPersistProperties *>(m_persistence.get());
            coreAddRef();
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

HRESULT ObjectCore::coreGetTypeInfo(std::uint32_t index, const TypeDesc **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (HRESULT h = enterCall("GetTypeInfo"); FAILED(h))
        return h;
    if (index != 0)
        return DISP_E_BADINDEX;
    const TypeLibrary *lib = m_class.library;
    // The library's own description of the interface is preferred. The object's type serves when
    // there is no library or the library does not list that guid.
    const TypeDesc *desc = lib ? lib->find(primaryType().guid) : nullptr;
    if (!desc)
        desc = &primaryType();
    if (lib && lib->describeNeedsRegistration && !Module::isTypeLibraryRegistered(*lib))
        return fail(TYPE_E_LIBNOTREGISTERED, source(),
                    u"type library "_s + lib->name + u' ' + lib->version() + u" is not registered"_s);
    *info = desc;
    return S_OK;
}

HRESULT ObjectCore::coreGetIDsOfNames(const QStringList &names, DispId *ids)
{
    if (!ids)
        return E_POINTER;
    if (HRESULT h = enterCall("GetIDsOfNames"); FAILED(h))
        return h;
    HRESULT result = S_OK;
    for (int i = 0; i < names.size(); ++i) {
        // Only the first name is a member; further names would be argument names, which are not
        // supported. For a known member with one argument name, ids holds the member's id and
        // DISPID_UNKNOWN, and the result is DISP_E_UNKNOWNNAME. ids needs room for as many entries
        // as names.
        ids[i] = i == 0 ? primaryType().idOfName(names[i]) : DISPID_UNKNOWN;
        if (ids[i] == DISPID_UNKNOWN) {
            result = DISP_E_UNKNOWNNAME;
            setErrorInfo(source(), u"unknown name "_s + names[i]);
        }
    }
    return result;
}

HRESULT ObjectCore::coreInvoke(void *iface, DispId member, std::uint16_t kind, QVariantList &args, QVariant *result)
{
    if (HRESULT h = enterCall("Invoke"); FAILED(h))
        return h;
    const TypeDesc &type = primaryType();
    const MemberDesc *m = nullptr;
    // kind is a set of flags, and the first match in the order get, method, put by reference, put
    // wins. A caller that passes Method and PropertyGet together therefore reaches a property or a
    // method under the same id.
    if (kind & PropertyGet)
        m = type.find(member, MemberKind::Get);
    if (!m && (kind & Method))
        m = type.find(member, MemberKind::Method);
    if (!m && (kind & PropertyPutRef))
        m = type.find(member, MemberKind::PutRef);
    if (!m && (kind & PropertyPut))
        m = type.find(member, MemberKind::Put);
    if (!m) {
        const bool known = type.find(member, MemberKind::Get) || type.find(member, MemberKind::Put) ||
                           type.find(member, MemberKind::PutRef) || type.find(member, MemberKind::Method);
        return fail(DISP_E_MEMBERNOTFOUND, source(),
                    known ? u"member #%1 cannot be reached that way (read-only or write-only)"_s.arg(member)
                          : u"no member with dispatch id %1"_s.arg(member));
    }
    // Stays -1 when the member blames no argument. The result then passes through unchanged,
    // unless the argument count was wrong.
    int badArg = -1;
    const HRESULT h = m->invoke(iface, args, result, &badArg);
    // A put takes the new value after its index parameters. A plain property has no parameters and
    // is reported as taking 1 argument, one with a single index as taking 2.
    if (h == DISP_E_BADPARAMCOUNT)
        return fail(h, memberSource(m->name.toLatin1().constData()),
                    u"%1 takes %2 argument(s), %3 given"_s.arg(m->name)
                        .arg(m->kind == MemberKind::Put || m->kind == MemberKind::PutRef ? m->params.size() + 1
                                                                                         : m->params.size())
                        .arg(args.size()));
    if ((h == DISP_E_TYPEMISMATCH || h == DISP_E_OVERFLOW) && badArg >= 0 && badArg < args.size()) {
        // An index past the declared parameters is the value being put, whose type is in
        // m->result. With one index parameter, badArg 0 names the index and badArg 1 the value.
        const TypeRef to = badArg < m->params.size() ? m->params[badArg].type : m->result;
        return fail(h, memberSource(m->name.toLatin1().constData()),
                    u"%1: the value %2 does not convert to %3%4"_s.arg(m->name, formatValue(args[badArg]), to.displayName(),
                                                                     h == DISP_E_OVERFLOW ? u" (out of range)"_s : QString()));
    }
    return h;
}

} // namespace com
