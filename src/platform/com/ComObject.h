#pragma once

#include "ComInterfaces.h"
#include "ComPtr.h"
#include "ErrorInfo.h"
#include "TypeLibrary.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace com {

class ObjectCore;

// What a library says of one of its classes: identity, registration and
// how to make one.
struct ClassInfo
{
    Guid clsid;
    QString name;         // the coclass name in the type library
    QString progId;
    QString userTypeName; // the class key's default value
    const TypeLibrary *library = nullptr;
    Guid eventInterface;  // null: no events
    bool control = true;
    bool insertable = false;
    std::uint32_t miscStatus = 0;
    int toolboxBitmap = 0; // 0: none
    QString threadingModel = QStringLiteral("Apartment");
    // A new object holding one reference, or nullptr.
    IUnknown *(*create)(const ClassInfo &info) = nullptr;
};

// Queues events from any thread to the thread that created an object.
// Workers keep the poster; once the object is gone, posting does nothing.
class EventPoster
{
public:
    // Copies the arguments; they reach the sink on the creator's thread.
    void post(DispId id, const QVariantList &args);

private:
    friend class ObjectCore;
    std::mutex m_mutex;
    ObjectCore *m_target = nullptr;
};

// The state and the rules every object of this layer shares: its
// reference count and the library's count of live objects, the thread
// that created it, the guard around every member, the connection point of
// its events and the persistence of the properties its table marks.
class ObjectCore
{
public:
    explicit ObjectCore(const ClassInfo &info);
    virtual ~ObjectCore();
    ObjectCore(const ObjectCore &) = delete;
    ObjectCore &operator=(const ObjectCore &) = delete;

    std::uint32_t coreAddRef();
    std::uint32_t coreRelease();

    const ClassInfo &classInfo() const { return m_class; }
    QThread *creatorThread() const { return m_thread; }

    // Runs one member: refuses a call from a foreign thread and a call to
    // an object that cannot serve (checkState), turns an exception into a
    // failure result with error information. What the member changed
    // before failing stays changed.
    template <class F>
    HRESULT guarded(const char *member, F &&body)
    {
        if (HRESULT h = enterCall(member); FAILED(h))
            return h;
        ++m_activeCalls;
        HRESULT result = S_OK;
        try {
            result = body();
        } catch (const ComError &e) {
            result = fail(e.result(), memberSource(member), e.message());
        } catch (const std::exception &e) {
            result = fail(E_FAIL, memberSource(member), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            result = fail(E_UNEXPECTED, memberSource(member), QStringLiteral("unexpected failure"));
        }
        // a last reference released while the member ran (from the events
        // it let through) takes effect now
        if (--m_activeCalls == 0 && m_releasePending)
            delete this;
        return result;
    }

    // Calls the connected sink's member now, on the creator's thread
    // (from another thread the event is posted instead, and by-reference
    // arguments come back unchanged). Without a sink nothing happens.
    void fire(DispId id, QVariantList &args);
    void fire(DispId id);
    void post(DispId id, const QVariantList &args) { m_poster->post(id, args); }
    std::shared_ptr<EventPoster> poster() const { return m_poster; }
    bool hasSink() const { return static_cast<bool>(m_sink); }

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    // The IDispatch of the object's default interface (for persistence
    // and the base implementations).
    virtual IDispatch *primaryDispatch() = 0;
    virtual const TypeDesc &primaryType() const = 0;

protected:
    // Answers a failure when the object can no longer serve calls.
    virtual HRESULT checkState() { return S_OK; }
    // The host connected (sink) or disconnected (nullptr) its sink.
    virtual void sinkChanged(IDispatch *sink) { Q_UNUSED(sink); }

    HRESULT coreQueryInterface(const Guid &iid, void **object);
    HRESULT coreGetTypeInfo(std::uint32_t index, const TypeDesc **info);
    HRESULT coreGetIDsOfNames(const QStringList &names, DispId *ids);
    HRESULT coreInvoke(void *iface, DispId member, std::uint16_t kind, QVariantList &args, QVariant *result);

private:
    friend class EventPoster;
    class Connection;
    class Persistence;

    HRESULT enterCall(const char *member);
    QString memberSource(const char *member) const;
    QString source() const;

    const ClassInfo &m_class;
    std::atomic<std::uint32_t> m_refs{1};
    int m_activeCalls = 0;
    bool m_releasePending = false;
    QThread *m_thread;
    QObject m_context; // lives on the creator's thread: posted events go through it
    std::shared_ptr<EventPoster> m_poster;
    ComPtr<IDispatch> m_sink;
    bool m_modified = false;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Persistence> m_persistence;
};

// An object whose default interface is Primary (usually a boundary
// template of a declared interface), with further interfaces Extra.
template <class Primary, class... Extra>
class ComObject : public ObjectCore, public Primary, public Extra...
{
public:
    explicit ComObject(const ClassInfo &info) : ObjectCore(info) {}

    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::iid() || iid == IDispatch::iid() || iid == Primary::iid()) {
            *object = static_cast<Primary *>(this);
        } else if (void *p = extraInterface(iid)) {
            *object = p;
        } else {
            return coreQueryInterface(iid, object);
        }
        coreAddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return coreAddRef(); }
    std::uint32_t Release() override { return coreRelease(); }

    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t, const TypeDesc **info) override
    {
        return coreGetTypeInfo(index, info);
    }
    HRESULT GetIDsOfNames(const QStringList &names, std::uint32_t, DispId *ids) override
    {
        return coreGetIDsOfNames(names, ids);
    }
    HRESULT Invoke(DispId member, std::uint32_t, std::uint16_t kind, QVariantList &args, QVariant *result) override
    {
        return coreInvoke(static_cast<Primary *>(this), member, kind, args, result);
    }

    IDispatch *primaryDispatch() override { return static_cast<Primary *>(this); }
    const TypeDesc &primaryType() const override { return Primary::typeDesc(); }

protected:
    // Further interfaces a derived class answers beyond Extra.
    virtual void *moreInterfaces(const Guid &iid)
    {
        Q_UNUSED(iid);
        return nullptr;
    }

private:
    void *extraInterface(const Guid &iid)
    {
        void *found = nullptr;
        ((found == nullptr && iid == Extra::iid() ? (found = static_cast<Extra *>(this), 0) : 0), ...);
        return found ? found : moreInterfaces(iid);
    }
};

// Makes an object of class T (constructed from the ClassInfo) for a
// ClassInfo's create.
template <class T>
IUnknown *createObject(const ClassInfo &info)
{
    T *object = new T(info);
    return static_cast<IUnknown *>(object->primaryDispatch());
}

} // namespace com
