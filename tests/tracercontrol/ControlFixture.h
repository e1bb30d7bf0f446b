#pragma once

// The tracer control registered in a scratch registry, its events, and the
// sessions and drivers the tests give it.

#include "ComLoader.h"
#include "ControlSite.h"
#include "ErrorInfo.h"
#include "QVBsioError.h"
#include "QintraControl.h"
#include "QintraSession.h"
#include "RegistryFile.h"
#include "TqvQintraInterfaces.h"
#include "TestSupport.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace com;
using namespace Qt::StringLiterals;

namespace tracercontrol {

constexpr std::uint16_t PropertyGet = 2;
constexpr std::uint16_t PropertyPut = 4;
constexpr std::uint16_t MethodCall = 1;

// The host's sink: every TraceEvent with the thread it arrived on.
class EventSink final : public IDispatch
{
public:
    struct Event
    {
        int number;
        QString text;
        QThread *thread;
    };
    QList<Event> events;

    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (iid != IUnknown::iid() && iid != IDispatch::iid())
            return E_NOINTERFACE;
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DispId id, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *) override
    {
        EXPECT_EQ(id, qintra::dispid::TraceEvent);
        EXPECT_EQ(args.value(0).userType(), QMetaType::Short);
        events.append({args.value(0).toInt(), args.value(1).toString(), QThread::currentThread()});
        if (onEvent)
            onEvent(args.value(0).toInt());
        return S_OK;
    }

    std::uint32_t refs = 1;
    // What the host's handler does after noting an event (by its number).
    std::function<void(int)> onEvent;
};

using Events = QList<QPair<int, QString>>;

// The control library registered in a scratch registry; the control's
// program folder (TqvQintra.ini, its data and root folder) is a scratch
// folder too, so no test ever reaches a real serial line.
class TracerControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("ZK4_COM_REGISTRY", registryPath().toLocal8Bit());
        qputenv("ZK4_PROGRAM_DIR", m_dir.path().toLocal8Bit());
        writeIni(QStringLiteral("COM1=%1\r\nCOM3=%1\r\n").arg(m_dir.filePath(u"no-such-line"_s)));
        ASSERT_EQ(ComLoader::loadLibrary(QString::fromLatin1(ZK_QINTRA_LIBRARY), &m_lib), S_OK);
        ASSERT_EQ(m_lib.registerServer(), S_OK);
    }
    void TearDown() override
    {
        qunsetenv("ZK4_COM_REGISTRY");
        qunsetenv("ZK4_PROGRAM_DIR");
    }

    QString registryPath() const { return m_dir.filePath(u"com-registry.ini"_s); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void writeIni(const QString &lines)
    {
        QFile ini(file(u"TqvQintra.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[TqvQintra]\r\n" + lines.toLatin1());
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    ComPtr<IDispatch> create(EventSink *sink = nullptr)
    {
        HRESULT h = E_FAIL;
        ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(qintra::ControlProgId), &h);
        EXPECT_EQ(h, S_OK) << takeErrorInfo().toStdString();
        if (control && sink) {
            auto container = ComPtr<IUnknown>(control.get()).as<IConnectionPointContainer>();
            EXPECT_TRUE(container);
            ComPtr<IConnectionPoint> point;
            EXPECT_EQ(container->FindConnectionPoint(Guid::literal(qintra::EventsIdText), point.put()), S_OK);
            std::uint32_t cookie = 0;
            EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
        }
        return control;
    }
    static QVariant get(IDispatch *c, DispId id)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(c->Invoke(id, 0, PropertyGet, args, &v), S_OK);
        return v;
    }
    static HRESULT put(IDispatch *c, DispId id, const QVariant &value)
    {
        QVariantList args{value};
        return c->Invoke(id, 0, PropertyPut, args, nullptr);
    }
    static int call(IDispatch *c, DispId id)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(c->Invoke(id, 0, MethodCall, args, &v), S_OK);
        return v.toInt();
    }
    // Lets posted events in until one with number arrives (or ms passed).
    static bool waitFor(EventSink &sink, int number, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (const auto &e : sink.events)
                if (e.number == number)
                    return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static Events plain(const EventSink &sink)
    {
        Events out;
        for (const auto &e : sink.events)
            out.append({e.number, e.text});
        return out;
    }

    QTemporaryDir m_dir;
    ComLoader::Library m_lib;
};

// The threads of the process by name (Qt starts helpers of its own now and then).
inline QStringList threadNames()
{
    QStringList names;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    names.sort();
    return names;
}
inline int sessionThreads()
{
    return static_cast<int>(threadNames().count(u"qintra-session"_s));
}

// A joined thread can still be listed for a moment while the kernel takes it
// out of the process, so an ended session is awaited for a bounded time.
inline bool sessionThreadsGone()
{
    QElapsedTimer waited;
    waited.start();
    while (sessionThreads() != 0) {
        if (waited.elapsed() > 2000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// An OMA tracer on a pty behind COM5.
class TracerControlSession : public TracerControl
{
protected:
    void SetUp() override
    {
        TracerControl::SetUp();
        if (HasFatalFailure())
            return;
    }
    bool startSim(const SimScript &script)
    {
        if (!m_sim.startPty(script))
            return false;
        writeIni(u"COM5="_s + m_sim.hostDevice() + u"\r\n"_s);
        return true;
    }
    ComPtr<IDispatch> sessionControl(EventSink &sink, int tracerTyp)
    {
        ComPtr<IDispatch> c = create(&sink);
        put(c.get(), qintra::dispid::TracerTyp, tracerTyp);
        put(c.get(), qintra::dispid::Port, 5);
        put(c.get(), qintra::dispid::Rate, 9600);
        return c;
    }

    TracerSim m_sim;
};

// A driver that does on the worker what a case asks, in place of a tracer.
class ScriptedDriver final : public TRACER
{
public:
    explicit ScriptedDriver(std::function<int(ScriptedDriver &)> trace) : m_trace(std::move(trace)) {}
    int GetShape(TraceShape *) override { return -1; }
    int Trace() override { return m_trace(*this); }

private:
    std::function<int(ScriptedDriver &)> m_trace;
};

// The control made in this process, so that its worker makes the drivers
// the test hands it.
class TracerControlWorker : public TracerControl
{
protected:
    void TearDown() override
    {
        qintra::setTracerMaker({});
        TracerControl::TearDown();
    }
    ComPtr<IDispatch> localControl(EventSink &sink)
    {
        const com::ClassInfo &info = qintra::moduleInfo().classes.at(0);
        IUnknown *made = info.create(info);
        ComPtr<IUnknown> unknown(made);
        made->Release();
        ComPtr<IDispatch> c = unknown.as<IDispatch>();
        EXPECT_TRUE(c);
        auto container = unknown.as<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(Guid::literal(qintra::EventsIdText), point.put()), S_OK);
        std::uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(&sink, &cookie), S_OK);
        put(c.get(), qintra::dispid::TracerTyp, 13);
        return c;
    }
    static void driverTraces(std::function<int(ScriptedDriver &)> trace)
    {
        qintra::setTracerMaker([trace](int) { return std::make_unique<ScriptedDriver>(trace); });
    }
};

} // namespace tracercontrol
