/*
 * Hosts the tracer control in a widget that is made lazily, and turns typed settings, reads and
 * calls into dispatch-id traffic with it. Reads, Start, GetData and placing go through make, which
 * creates the site a single time; setProperty does not, and stores its value until a control
 * exists. COM errors are caught here and come back as a text, a failed result or a log line, so
 * callers need no handler of their own for them.
 */
#include "SiteTracerControl.h"

#include "ControlSite.h"
#include "ErrorInfo.h"
#include "Init.h"
#include "TqvQintraInterfaces.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The 32-bit properties; the others are 16-bit.
bool wide(TracerProperty property)
{
    // put picks out both IP properties before it asks this, so there the answer matters for Rate
    // alone.
    return property == TracerProperty::Rate || property == TracerProperty::IPAddress
           || property == TracerProperty::IPPort;
}

} // namespace

SiteTracerControl::SiteTracerControl(const QString &registryPath) : m_registryPath(registryPath) {}

// The site leaves its frame as it goes.
SiteTracerControl::~SiteTracerControl() = default;

bool SiteTracerControl::make() const
{
    // The site is stored before creation is tried, so after a failure it remains without a control
    // and later calls return false here instead of trying again.
    if (m_site)
        return m_site->hasControl();
    m_site = std::make_unique<com::ControlSite>();
    try {
        m_site->create(QString::fromLatin1(qintra::ControlClassIdText), m_registryPath);
    } catch (const com::ComError &error) {
        m_reason = error.message();
        return false;
    }
    auto *self = const_cast<SiteTracerControl *>(this);
    // With the site as context object the connection ends with it, so the handler cannot run on a
    // destroyed site's behalf.
    QObject::connect(m_site.get(), &com::ControlSite::controlEvent, m_site.get(),
                     [self](int dispid, QVariantList &args) {
                         if (dispid == qintra::dispid::TraceEvent)
                             self->TraceEvent(args.value(0).toInt(), args.value(1).toString());
                     });
    // Reached on success only: after a failure the kept values stay, and property still answers
    // from them. They are written in key order, not in the order they were set.
    const QMap<TracerProperty, qint64> kept = std::exchange(m_kept, {});
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        self->put(it.key(), it.value());
    return true;
}

com::ControlSite *SiteTracerControl::site() const
{
    make();
    return m_site.get();
}

bool SiteTracerControl::installed() const
{
    return make();
}

QString SiteTracerControl::unavailableReason() const
{
    make();
    return m_reason;
}

void SiteTracerControl::placeInto(QWidget *frame)
{
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (installed()) {
        // The layout makes the frame the site's Qt parent while m_site still owns it, so this
        // object must be destroyed before the frame.
        layout->addWidget(m_site.get());
        return;
    }
    auto *note = new QLabel(u"Kein Tracer-Steuerelement: "_s + m_reason, frame);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    // the reason may name a long path: it never widens the page
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note->setToolTip(m_reason);
    layout->addWidget(note);
}

void SiteTracerControl::setProperty(TracerProperty property, qint64 value)
{
    if (!m_site || !m_site->hasControl()) {
        m_kept.insert(property, value);
        return;
    }
    put(property, value);
}

void SiteTracerControl::put(TracerProperty property, qint64 value)
{
    // The variant's type carries the width: 3000000000 stays positive as quint32 but would turn
    // negative as qint32.
    const QVariant v = property == TracerProperty::IPAddress || property == TracerProperty::IPPort
                           ? QVariant::fromValue(static_cast<quint32>(value))
                       : wide(property) ? QVariant::fromValue(static_cast<qint32>(value))
                                        : QVariant::fromValue(static_cast<short>(value));
    try {
        m_site->set(static_cast<com::DispId>(property), v);
    } catch (const com::ComError &error) {
        // a value the control refuses leaves its own
        WriteLog(u"Tracing"_s, u"Tracer property "_s + QString::number(int(property)) + u": "_s + error.toString());
    }
}

qint64 SiteTracerControl::property(TracerProperty property) const
{
    if (!make())
        return m_kept.value(property, 0);
    try {
        return m_site->get(static_cast<com::DispId>(property)).toLongLong();
    } catch (const com::ComError &error) {
        WriteLog(u"Tracing"_s, u"Tracer property "_s + QString::number(int(property)) + u": "_s + error.toString());
        // A failed read looks the same as a stored 0; only the log tells them apart.
        return 0;
    }
}

QString SiteTracerControl::Start()
{
    if (!make())
        return m_reason;
    try {
        m_site->call(qintra::dispid::Start, {});
    } catch (const com::ComError &error) {
        return error.toString();
    }
    // An empty text means the call went through.
    return {};
}

TracerData SiteTracerControl::GetData(int format)
{
    TracerData data;
    if (!make()) {
        data.ok = false;
        data.errorClass = u"ComError"_s;
        data.errorMessage = m_reason;
        return data;
    }
    try {
        data.text = m_site->call(qintra::dispid::GetData, {QVariant::fromValue(static_cast<short>(format))}).toString();
    } catch (const com::ComError &error) {
        data.ok = false;
        data.errorClass = u"ComError"_s;
        data.errorMessage = error.toString();
    }
    return data;
}
