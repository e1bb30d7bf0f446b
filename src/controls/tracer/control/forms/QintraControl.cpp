#include "QintraControl.h"

#include "BufferOMA.h"
#include "Cp1252.h"
#include "DataExchange.h"
#include "MarkerFiles.h"
#include "NidekTrc.h"
#include "QVBsioError.h"
#include "TracerDiscovery.h"
#include "TracerOMA.h"
#include "TracerTiming.h"
#include "WecoTrc.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstring>

#include <pthread.h>

using namespace com;

namespace qintra {

namespace {

// White, with the name, the version and the two notice lines at x = 10.
class QintraWidget final : public QWidget
{
public:
    QintraWidget(QString notice1, QString notice2) : m_notice1(std::move(notice1)), m_notice2(std::move(notice2))
    {
        resize(240, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        const int ascent = p.fontMetrics().ascent();
        p.drawText(10, 10 + ascent, QStringLiteral("TqvQintra - Form tracer driver"));
        p.drawText(10, 30 + ascent, QStringLiteral("Version %1.%2").arg(VersionMajor).arg(VersionMinor));
        p.drawText(10, 50 + ascent, m_notice1);
        p.drawText(10, 70 + ascent, m_notice2);
    }

private:
    QString m_notice1;
    QString m_notice2;
};

// What a session's worker needs; it never touches the control itself.
struct SessionPlan
{
    ConnectionValues values;
    std::int32_t debugLevel = 0;
    TracerSettings files;
    bool crcLineOff = false;
    std::shared_ptr<SessionChannel> channel;
    std::shared_ptr<DriverSlot> slot;
};

enum class Stage { Creating, Running };

void runSession(const SessionPlan &plan)
{
    // named, so that a session thread can be told apart in a debugger
    pthread_setname_np(pthread_self(), "qintra-session");
    auto post = [&](int number, const QString &text) { plan.channel->post(number, text); };
    const QString failed = QStringLiteral("Tracefunction stopped with error!");
    const auto cancelled = [&] {
        post(-9, QStringLiteral("Tracefunction cancled!"));
        sessionRunning() = false;
    };
    {
        const WorkerDriverLock guard;
        if (!guard.held())
            return cancelled();
        plan.slot->driver.reset();
    }
    Stage stage = Stage::Creating;
    try {
        std::shared_ptr<TRACER> driver = makeTracer(plan.values.tracerTyp);
        if (!driver) {
            post(-2, QStringLiteral("Unsupported tracertype."));
            sessionRunning() = false;
            return;
        }
        const TracerTypeRow row = tracerTypeRow(plan.values.tracerTyp);
        if (row.crcLineByMarker && plan.crcLineOff)
            if (auto *oma = dynamic_cast<TracerOMA *>(driver.get()))
                oma->CrcLineWanted = false;
        if (row.testMode)
            driver->TestMode = true;
        {
            const WorkerDriverLock guard;
            if (!guard.held())
                return cancelled();
            plan.slot->driver = driver;
        }
        // a Stop that came before the driver existed had nothing to cancel
        if (TracerStopWanted())
            return cancelled();
        stage = Stage::Running;
        driver->HostWindow = plan.channel.get();
        driver->DebugLevel = plan.debugLevel;
        driver->TracerTyp = plan.values.tracerTyp;
        driver->Settings = plan.files;
        const ConnectionValues &v = plan.values;
        driver->Setup(v.port, v.rate, v.charLength, v.parity, v.stopLength, v.flowCtrl, v.ipAddress, v.ipPort);
        const int result = driver->Trace();
        if (result == 0) {
            QFile in(plan.files.dataFile(QStringLiteral("QintraIN.bin")));
            if (in.open(QIODevice::WriteOnly | QIODevice::Truncate) && driver->Buffer && driver->BufferLength > 0)
                in.write(reinterpret_cast<const char *>(driver->Buffer.get()),
                         std::min<qint64>(driver->BufferLength, TRACER::BufferSize));
        } else if (result == -9) {
            post(-9, QStringLiteral("Tracefunction cancled!"));
        } else {
            post(-999, failed);
        }
    } catch (int n) {
        post(-n, failed);
    } catch (unsigned n) {
        post(-static_cast<int>(n), failed);
    } catch (const TracerText &t) {
        if (stage == Stage::Running)
            post(-443, Cp1252::decode(t.text));
        else
            post(-444, failed);
    } catch (...) {
        post(-444, failed);
    }
    sessionRunning() = false;
}

} // namespace

void SessionChannel::post(int event, const QString &text)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_target)
        return;
    m_queue.emplace_back(event, text);
    if (!m_wakePending) {
        m_wakePending = true;
        QCoreApplication::postEvent(m_context, new QEvent(QEvent::User));
    }
}

void SessionChannel::drain()
{
    // a host that lets the control go inside its handler must not take the
    // channel with it while this loop runs
    const std::shared_ptr<SessionChannel> keep = shared_from_this();
    for (;;) {
        std::pair<int, QString> event;
        QintraControl *target = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_queue.empty() || !m_target) {
                m_wakePending = false;
                return;
            }
            event = std::move(m_queue.front());
            m_queue.pop_front();
            target = m_target;
        }
        // no lock held: the host's handler may call back into the control
        target->logAndFire(event.first, event.second);
    }
}

QintraControl::QintraControl(const ClassInfo &info)
    : WidgetObject(info)
    , m_files(TracerSettings::loadForProgram())
    , m_channel(std::make_shared<SessionChannel>())
    , m_context(*m_channel)
    , m_slot(std::make_shared<DriverSlot>())
{
    m_channel->m_target = this;
    m_channel->m_context = &m_context;
    if (markerOpens(QStringLiteral("debugON.txt")))
        m_debugLevel = 3;
    setWidget(new QintraWidget(m_files.notice1(), m_files.notice2()));
}

QintraControl::~QintraControl()
{
    {
        std::lock_guard<std::mutex> guard(m_channel->m_mutex);
        m_channel->m_target = nullptr;
    }
    if (m_worker.joinable()) {
        // the session ends with the control, without events
        TracerStopWanted() = true;
        std::shared_ptr<TRACER> driver;
        {
            std::lock_guard<std::recursive_mutex> guard(driverLock());
            driver = m_slot->driver;
        }
        if (driver) {
            driver->CancelRequested = true;
            driver->ClosePort();
        }
        m_worker.join();
    }
    std::lock_guard<std::recursive_mutex> guard(driverLock());
    m_slot->driver.reset();
}

bool QintraControl::markerOpens(const QString &name) const
{
    return MarkerFiles::opensForUpdate(m_files.dataFolder(), name);
}

void QintraControl::logAndFire(int number, const QString &text)
{
    if (m_debugLevel >= 1)
        appendEventLog(m_files.dataFile(QStringLiteral("QintraPlus.log")), number, text);
    QVariantList args{QVariant::fromValue(static_cast<short>(number)), text};
    fire(dispid::TraceEvent, args);
}

void QintraControl::readParameterFile()
{
    if (!MarkerFiles::opensForUpdate(m_files.rootFolder(), QStringLiteral("TqvQintra.cfg")))
        return;
    QFile file(MarkerFiles::find(m_files.rootFolder(), QStringLiteral("TqvQintra.cfg")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // the ten numbers fit well within the first few hundred bytes
    const QByteArray line = MarkerFiles::withoutUtf8Bom(file.readLine(4096));
    readParameterLine(line, m_values, m_debugLevel);
    logAndFire(99, QStringLiteral("Parameter from cfg file imported!"));
}

HRESULT QintraControl::impl_Start(std::int16_t *result)
{
    logAndFire(0, QStringLiteral("Tracer started"));
    if (sessionRunning()) {
        stop(true);
        if (sessionRunning()) {
            logAndFire(-993, QStringLiteral("Tracer thread already active."));
            *result = -1;
            return S_OK;
        }
    }
    TracerStopWanted() = false;
    if (markerOpens(QStringLiteral("debugON.txt")))
        m_debugLevel = 3;
    readParameterFile();
    if (m_values.tracerTyp >= 1001) {
        // the file test mode: no session, the shape comes from SetData.bin
        importFromFile();
        *result = 0;
        return S_OK;
    }
    if (m_values.stopLength > 10) {
        m_debugLevel = m_values.stopLength / 10;
        m_values.stopLength = static_cast<std::int16_t>(m_values.stopLength % 10);
    }
    logAndFire(99, settingsLine(m_values, m_debugLevel));

    // the set-up of the tracer type changes the property itself
    if (m_values.flowCtrl == 4)
        m_values.flowCtrl = 3;
    const TracerTypeRow row = tracerTypeRow(m_values.tracerTyp);
    if (row.flowCtrlZero)
        m_values.flowCtrl = 0;

    bool expected = false;
    if (!sessionRunning().compare_exchange_strong(expected, true)) {
        // another control's session started meanwhile
        logAndFire(-993, QStringLiteral("Tracer thread already active."));
        *result = -1;
        return S_OK;
    }
    if (m_worker.joinable())
        m_worker.join(); // the last session's worker has ended (the flag was clear)
    SessionPlan plan{m_values, m_debugLevel, m_files, markerOpens(QStringLiteral("noCRC.txt")), m_channel, m_slot};
    m_slot->workerAlive = true;
    try {
        m_worker = std::thread([plan = std::move(plan)] {
            runSession(plan);
            plan.slot->workerAlive = false;
        });
        logAndFire(1, QStringLiteral("Tracer-thread created."));
    } catch (const std::system_error &) {
        sessionRunning() = false;
        m_slot->workerAlive = false;
        logAndFire(-1, QStringLiteral("Creating of tracer-thread failed."));
    }
    *result = 0;
    return S_OK;
}

short QintraControl::stop(bool withEvents)
{
    Q_UNUSED(withEvents);
    logAndFire(98, QStringLiteral("Stop() called."));
    TracerStopWanted() = true;
    std::shared_ptr<TRACER> driver;
    {
        std::lock_guard<std::recursive_mutex> guard(driverLock());
        driver = m_slot->driver;
    }
    // this control's worker may not have made its driver yet: it sees the
    // stop wanted and ends by itself, so Stop waits for it all the same
    const bool ownWorker = m_slot->workerAlive;
    if (driver || ownWorker) {
        if (driver) {
            driver->CancelRequested = true;
            driver->ClosePort();
        }
        for (int i = 0; i < 27 && sessionRunning(); ++i)
            QThread::msleep(200);
        if (sessionRunning()) {
            logAndFire(98, QStringLiteral("Thread still active."));
            sessionRunning() = false;
        } else {
            logAndFire(98, QStringLiteral("Thread ended."));
        }
        // the worker holds its own reference to the driver and ends once
        // its cancelled port call has returned
        if (m_worker.joinable())
            m_worker.join();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(driverLock());
        if (m_slot->driver) {
            m_slot->driver.reset();
            logAndFire(98, QStringLiteral("Cleanup."));
        }
    }
    logAndFire(-123, QStringLiteral("Tracer stopped ."));
    return 0;
}

HRESULT QintraControl::impl_Stop(std::int16_t *result)
{
    *result = stop(true);
    return S_OK;
}

HRESULT QintraControl::impl_GetData(std::int16_t format, QString *result)
{
    std::lock_guard<std::recursive_mutex> guard(driverLock());
    const std::shared_ptr<TRACER> driver = m_slot->driver;
    if (!driver) {
        *result = QStringLiteral("No valid tracer object");
        return S_OK;
    }
    QByteArray text;
    try {
        text = exportShape(*driver, format, *this, m_debugLevel, m_files);
    } catch (...) {
        // a driver or formatter that threw has no text of its own
        text = "Tracefunction stopped with error -87!";
        logAndFire(-998, QString::fromLatin1(text));
    }
    *result = Cp1252::decode(text);
    return S_OK;
}

HRESULT QintraControl::impl_SetData(std::int16_t format, const QString &data, std::int16_t *result)
{
    *result = setData(format, data);
    return S_OK;
}

short QintraControl::setData(std::int16_t format, const QString &data)
{
    const ImportKind kind = importKind(format);
    if (kind == ImportKind::Unsupported) {
        std::lock_guard<std::recursive_mutex> guard(driverLock());
        logAndFire(-2, QStringLiteral("Unsupported format type."));
        return -22;
    }
    // This control's running session ends first, as Start ends it: an
    // importer in its place would hide the running driver from Stop. (Stop
    // joins the worker, which needs the lock, so it runs before the lock is
    // taken here.)
    if (m_slot->workerAlive)
        stop(true);
    std::lock_guard<std::recursive_mutex> guard(driverLock());
    try {
        const QByteArray bytes = Cp1252::encode(data);
        if (kind == ImportKind::Oma) {
            logAndFire(301, QStringLiteral("Generate OMA Reader."));
            auto importer = std::make_shared<BufferOMA>(this);
            importer->Settings = m_files;
            // the replaced driver goes once no one holds it any more
            m_slot->driver = importer;
            return static_cast<short>(importer->Import(bytes));
        }
        std::shared_ptr<TRACER> importer;
        if (kind == ImportKind::Nidek)
            importer = std::make_shared<NidekTrc>();
        else
            importer = std::make_shared<WecoTrc>();
        importer->HostWindow = m_channel.get();
        importer->DebugLevel = m_debugLevel;
        importer->TracerTyp = format;
        importer->Settings = m_files;
        m_slot->driver = importer;
        return static_cast<short>(importer->ImportTracerData(bytes));
    } catch (...) {
        logAndFire(-87, QStringLiteral("ERROR -87."));
        return -87;
    }
}

void QintraControl::importFromFile()
{
    if (!markerOpens(QStringLiteral("SetData.bin")))
        return;
    QFile file(MarkerFiles::find(m_files.dataFolder(), QStringLiteral("SetData.bin")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(TRACER::BufferSize);
    file.close();
    logAndFire(0, QStringLiteral("Shape from file."));
    // two bytes a character, low byte first; an odd last byte is no
    // character, and a leading byte-order mark (FF FE) is none either
    const qsizetype bom = bytes.startsWith("\xFF\xFE") ? 2 : 0;
    QString text((bytes.size() - bom) / 2, Qt::Uninitialized);
    std::memcpy(text.data(), bytes.constData() + bom, size_t(text.size()) * 2);
    setData(static_cast<std::int16_t>(m_values.tracerTyp - 1000), text);
}

namespace {
// Where GetIPTracers listens: the announcement port for the seven seconds,
// unless ZK4_TRACER_DISCOVERY names "port,milliseconds" (the tests use a free
// loopback port and a short window, so they never collide with a tracer on
// the network or with each other).
void discoveryEndpoint(std::uint16_t *port, int *windowMs)
{
    *port = TracerDiscovery::AnnouncementPort;
    *windowMs = TracerDiscovery::WindowMs;
    const QList<QByteArray> parts = qgetenv("ZK4_TRACER_DISCOVERY").split(',');
    if (parts.size() != 2)
        return;
    bool portOk = false;
    bool windowOk = false;
    const uint p = parts[0].trimmed().toUInt(&portOk);
    const int w = parts[1].trimmed().toInt(&windowOk);
    if (!portOk || !windowOk || p == 0 || p > 65535 || w < 0 || w > TracerDiscovery::WindowMs)
        return;
    *port = static_cast<std::uint16_t>(p);
    *windowMs = w;
}
} // namespace

HRESULT QintraControl::impl_GetIPTracers(QString *result)
{
    // Blocks the host's thread for the listening window; the events reach
    // the host during the call, in the order the listener raises them.
    std::uint16_t port = 0;
    int windowMs = 0;
    discoveryEndpoint(&port, &windowMs);
    const QByteArray list = TracerDiscovery::ListenForTracers(
        [this](int code, const QByteArray &text) { logAndFire(code, Cp1252::decode(text)); }, port, windowMs);
    *result = Cp1252::decode(list);
    return S_OK;
}

QintraPropertyPage::QintraPropertyPage(const ClassInfo &info) : WidgetObject(info)
{
    auto *page = new QWidget;
    page->setWindowTitle(QStringLiteral("Allgemein"));
    page->resize(375, 101);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("TqvQintra Property Page")));
    setWidget(page);
}

const ModuleInfo &moduleInfo()
{
    static const ModuleInfo info = [] {
        ModuleInfo m;
        m.library = &typeLibrary();
        ClassInfo c;
        c.clsid = Guid::literal(ControlClassIdText);
        c.name = QStringLiteral("TqvQintra");
        c.progId = QString::fromLatin1(ControlProgId);
        c.userTypeName = QStringLiteral("TqvQintra Control");
        c.library = m.library;
        c.eventInterface = Guid::literal(EventsIdText);
        c.insertable = true;
        c.miscStatus = 0x20191;
        c.toolboxBitmap = 1;
        c.create = &createObject<QintraControl>;
        ClassInfo page;
        page.clsid = Guid::literal(PageClassIdText);
        page.name = QStringLiteral("QintraPropPage");
        page.progId = QString::fromLatin1(PageProgId);
        page.userTypeName = QStringLiteral("TqvQintra Property Page");
        page.library = m.library;
        page.control = false;
        page.create = &createObject<QintraPropertyPage>;
        m.classes = {c, page};
        return m;
    }();
    return info;
}

} // namespace qintra
