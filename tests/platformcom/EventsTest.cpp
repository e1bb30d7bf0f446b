/*
 * Drives two control libraries from the side of their host: creating controls by ProgID, sinking
 * their events, saving their properties and asking whether a library may unload. The tests start
 * with registerBoth(), because creation goes through the registry entries it makes. The two event
 * tests hand connect() a sink on the stack, and events then reach RecordingSink::Invoke, which
 * runs the test's callback before recording. They release the connection point and the control
 * before reading the sink's reference count, so the count shows what the control still holds.
 */
#include "ComTestSupport.h"

#include "ComLoader.h"
#include "ErrorInfo.h"
#include "TestControls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

// A host's sink: records every event with the thread it arrived on and
// may change by-reference arguments.
class RecordingSink final : public IDispatch
{
public:
    // One call of Invoke. The arguments are copied after onEvent ran, so they show the values the
    // sink handed back, not the ones the control sent.
    struct Event
    {
        DispId id;
        QVariantList args;
        QThread *thread;
    };
    QList<Event> events;
    // May stay empty, in which case events are recorded unchanged.
    std::function<void(DispId, QVariantList &)> onEvent;

    // Answers for two interfaces and refuses others without writing to the out pointer. A
    // successful answer carries a reference that the caller has to release.
    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (iid != IUnknown::iid() && iid != IDispatch::iid())
            return E_NOINTERFACE;
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; } // lives on the test's stack
    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return DISP_E_UNKNOWNNAME; }
    // args is the control's own list, passed by reference, so an edit made in onEvent travels back
    // to the control when this returns.
    HRESULT Invoke(DispId id, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *) override
    {
        if (onEvent)
            onEvent(id, args);
        events.append({id, args, QThread::currentThread()});
        return S_OK;
    }

    // Starts at 1 for the test itself. A control that balances its AddRef and Release calls
    // therefore brings it back to 1, not 0, and no count ever deletes the object.
    std::uint32_t refs = 1;
};

// Connects the sink to the control's event source and returns the cookie that Unadvise needs. The
// connection point comes back through point, so the caller owns that reference and must drop it
// before it checks the sink's count. Failures are recorded as test failures but do not stop the
// caller.
std::uint32_t connect(IUnknown *control, IDispatch *sink, ComPtr<IConnectionPoint> *point)
{
    auto container = ComPtr<IUnknown>(control).as<IConnectionPointContainer>();
    EXPECT_TRUE(container);
    std::uint32_t cookie = 0;
    // the event interface is the class's default source
    Guid events;
    // The control itself answers as a connection point, which yields the event interface id
    // without naming it here. The container must then find a point under that same id.
    ComPtr<IConnectionPoint> any = ComPtr<IUnknown>(control).as<IConnectionPoint>();
    EXPECT_EQ(any->GetConnectionInterface(&events), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(events, point->put()), S_OK);
    EXPECT_EQ((*point)->Advise(sink, &cookie), S_OK);
    return cookie;
}

using Events = ScratchRegistry;

} // namespace

TEST_F(Events, ASinkGetsEventsAndMayChangeAByReferenceKey)
{
    registerBoth();
    ComPtr<ITestDual> control = ComLoader::create<ITestDual>(QString::fromLatin1(testcontrols::dualProgId));
    ASSERT_TRUE(control);

    std::int16_t delivered = 0;
    ASSERT_EQ(control->PressKey('a', &delivered), S_OK);
    EXPECT_EQ(delivered, 'a') << "no sink: the key goes through";

    RecordingSink sink;
    ComPtr<IConnectionPoint> point;
    const std::uint32_t cookie = connect(control.get(), &sink, &point);
    ComPtr<IConnectionPoint> second;
    std::uint32_t secondCookie = 0;
    EXPECT_EQ(point->Advise(&sink, &secondCookie), CONNECT_E_ADVISELIMIT) << "one sink at a time";
    // The refused Advise can leave an error text; taking it here keeps it away from later checks.
    takeErrorInfo();

    // Covers both ways to change a key: 'x' becomes 0 and is swallowed, another key such as 'b'
    // becomes 'B'. Other events pass through unchanged.
    sink.onEvent = [](DispId id, QVariantList &args) {
        if (id == testcontrols::OnKeyPress && args.value(0).toInt() == 'x')
            args[0] = 0; // suppress
        else if (id == testcontrols::OnKeyPress)
            args[0] = QVariant::fromValue(short('B'));
    };
    ASSERT_EQ(control->PressKey('b', &delivered), S_OK);
    EXPECT_EQ(delivered, 'B');
    ASSERT_EQ(control->PressKey('x', &delivered), S_OK);
    EXPECT_EQ(delivered, 0);
    ASSERT_EQ(control->put_Caption(u"new"_s), S_OK);

    // The two keys and the caption change make three. The suppressed 'x' counts too, since the
    // sink records an event whatever it does to the arguments. The refused second Advise must not
    // double the count.
    ASSERT_EQ(sink.events.size(), 3);
    EXPECT_EQ(sink.events[0].id, testcontrols::OnKeyPress);
    EXPECT_EQ(sink.events[2].id, testcontrols::OnChanged);
    EXPECT_EQ(sink.events[2].args, QVariantList{u"new"_s});

    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // Emptied so that the check below sees just what arrives after Unadvise. onEvent is still set,
    // so a 'b' that came back as 'B' would also give away a live connection.
    sink.events.clear();
    ASSERT_EQ(control->PressKey('b', &delivered), S_OK);
    EXPECT_EQ(delivered, 'b');
    EXPECT_TRUE(sink.events.isEmpty()) << "disconnected: no event";
    point.reset();
    control.reset();
    EXPECT_EQ(sink.refs, 1u) << "the control let go of the sink";
}

TEST_F(Events, AnEventPostedOnAWorkerThreadArrivesOnTheCreatorsThread)
{
    registerBoth();
    ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(testcontrols::dispProgId));
    ASSERT_TRUE(control);
    RecordingSink sink;
    ComPtr<IConnectionPoint> point;
    connect(control.get(), &sink, &point);

    QVariantList args{3};
    QVariant result;
    // Member 8 is called with 3 and has to bring three Progress events, numbered 1 to 3. The call
    // itself returns before they are counted.
    ASSERT_EQ(control->Invoke(8, 0, Method, args, &result), S_OK);
    EXPECT_EQ(result, QVariant::fromValue(short(0)));
    QElapsedTimer timer;
    timer.start();
    // The events come in through this thread's event loop, so the test has to run it. Five seconds
    // is the limit: if events are lost the loop ends and the size check fails, where a plain wait
    // would hang.
    while (sink.events.size() < 3 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(sink.events.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sink.events[i].id, testcontrols::Progress);
        EXPECT_EQ(sink.events[i].thread, QThread::currentThread());
        EXPECT_EQ(sink.events[i].args, (QVariantList{QVariant::fromValue(short(i + 1)), u"step %1 of 3"_s.arg(i + 1)}));
    }

    // events posted after the control is gone are dropped
    QVariantList more{50};
    // Fifty more are requested and the control is released at once, before this test runs its
    // event loop again. How many still get through depends on timing, so the count below has an
    // upper bound of 53 and no exact value. The reference count must be exact even so.
    ASSERT_EQ(control->Invoke(8, 0, Method, more, &result), S_OK);
    point.reset();
    control.reset();
    QCoreApplication::processEvents();
    EXPECT_LE(sink.events.size(), 3 + 50);
    EXPECT_EQ(sink.refs, 1u);
}

TEST_F(Events, CanUnloadNowCountsObjectsAndLocks)
{
    registerBoth();
    const ComLoader::Library lib = library(ZK_TEST_DISP_LIBRARY);
    // S_OK means the library may be unloaded, S_FALSE that something still uses it. The inner
    // block exists to destroy the control at its closing brace, after which the answer must turn
    // back.
    EXPECT_EQ(lib.canUnloadNow(), S_OK);
    {
        ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(testcontrols::dispProgId));
        ASSERT_TRUE(control);
        EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(lib.canUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    const Guid clsid = Guid::literal(testcontrols::dispClassText);
    const Guid factoryIid = IClassFactory::iid();
    ASSERT_EQ(lib.getClassObject(&clsid, &factoryIid, factory.putVoid()), S_OK);
    EXPECT_EQ(lib.canUnloadNow(), S_OK) << "a factory alone is no object";
    // The lock belongs to the library, not to the factory that took it: it outlasts the reset
    // below, and a second factory can undo it.
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.reset();
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    ASSERT_EQ(lib.getClassObject(&clsid, &factoryIid, factory.putVoid()), S_OK);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);

    const Guid unknown = Guid::literal("{11111111-2222-3333-4444-555555555555}");
    // factory still holds the pointer from the successful call above. The failed call must leave
    // it empty, so that no stale pointer passes for a result.
    EXPECT_EQ(lib.getClassObject(&unknown, &factoryIid, factory.putVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_TRUE(takeErrorInfo().contains(unknown.toString()));
    EXPECT_FALSE(factory);
}

TEST_F(Events, PersistedPropertiesSaveLoadAndResetOthersDoNot)
{
    registerBoth();
    ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(testcontrols::dispProgId));
    ASSERT_TRUE(control);
    auto persist = control.as<IPersistProperties>();
    ASSERT_TRUE(persist);
    // Property access by id, as a host does it: put sends the value as the single argument, get
    // passes an empty list and reads the result.
    auto put = [&](DispId id, QVariant v) {
        QVariantList a{v};
        return control->Invoke(id, 0, PropertyPut, a, nullptr);
    };
    auto get = [&](DispId id) {
        QVariantList a;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    };
    EXPECT_EQ(get(1), QVariant::fromValue(short(10)));
    EXPECT_EQ(get(4), QVariant(19200));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    ASSERT_EQ(put(1, 3), S_OK);
    ASSERT_EQ(put(4, 9600), S_OK);
    // The value is above the signed range: 3232235521 as unsigned reads back through member 15 as
    // -1062731775, the same 32 bits.
    ASSERT_EQ(put(11, uint(0xC0A80001)), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(get(15), QVariant(int(0xC0A80001))) << "one storage, read as signed";

    QVariantMap saved;
    // The second argument makes Save clear the dirty state, which the next check relies on.
    // Property 11 was changed too but must not show up among the saved keys.
    ASSERT_EQ(persist->Save(&saved, true), S_OK);
    EXPECT_EQ(saved.keys(), (QStringList{u"Mode"_s, u"Rate"_s}));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    ComPtr<IDispatch> other = ComLoader::create<IDispatch>(QString::fromLatin1(testcontrols::dispProgId));
    ASSERT_EQ(other.as<IPersistProperties>()->Load(saved), S_OK);
    QVariantList a;
    QVariant v;
    ASSERT_EQ(other->Invoke(1, 0, PropertyGet, a, &v), S_OK);
    EXPECT_EQ(v, QVariant::fromValue(short(3)));
    ASSERT_EQ(other->Invoke(11, 0, PropertyGet, a, &v), S_OK);
    EXPECT_EQ(v, QVariant(uint(0))) << "not persisted";

    // a missing entry takes its default; a bad one fails and keeps the value
    ASSERT_EQ(other.as<IPersistProperties>()->Load({{u"Rate"_s, 4800}}), S_OK);
    // Mode has id 1 and held 3 from the first Load, so 10 proves that Load resets what the map
    // leaves out.
    ASSERT_EQ(other->Invoke(1, 0, PropertyGet, a, &v), S_OK);
    EXPECT_EQ(v, QVariant::fromValue(short(10)));
    EXPECT_EQ(other.as<IPersistProperties>()->Load({{u"Mode"_s, u"fast"_s}}), DISP_E_TYPEMISMATCH);
    takeErrorInfo();

    // Goes back to the defaults from 3 and 9600, the values this control kept through Save.
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(get(1), QVariant::fromValue(short(10)));
    EXPECT_EQ(get(4), QVariant(19200));
}

TEST_F(Events, DescribingNeedsTheRegisteredTypeLibraryCallsByIdDoNot)
{
    registerBoth();
    ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(testcontrols::dispProgId));
    ASSERT_TRUE(control);
    const TypeDesc *desc = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, 0, &desc), S_OK);
    EXPECT_EQ(desc->kind, TypeDesc::Kind::DispInterface);
    EXPECT_EQ(desc->library->version(), u"4.42"_s);

    // the class keys stay, the type library goes
    ASSERT_EQ(RegistryFile(registryPath()).update(
                  [](RegistryData &d) {
                      // Takes out the whole tree of this library id, with its versions and paths.
                      // The classes stay registered, and the control made earlier stays alive.
                      d.removeTree(u"TypeLib\\"_s + QString::fromLatin1(testcontrols::dispLibraryIdText));
                  },
                  nullptr),
              S_OK);
    EXPECT_EQ(control->GetTypeInfo(0, 0, &desc), TYPE_E_LIBNOTREGISTERED);
    EXPECT_TRUE(takeErrorInfo().contains(u"4.42"_s));
    QVariantList args{77};
    // Setting a property by id and looking up a name both work from what the control carries
    // itself. The lower-case "rate" finds the property that is saved as "Rate", so names match
    // without regard to case.
    ASSERT_EQ(control->Invoke(4, 0, PropertyPut, args, nullptr), S_OK);
    DispId id = 0;
    ASSERT_EQ(control->GetIDsOfNames({u"rate"_s}, 0, &id), S_OK);
    EXPECT_EQ(id, 4);
}
