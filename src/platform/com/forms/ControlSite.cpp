/*
 * Hosts one control: create() makes the object, embeds its widget and connects a sink, and
 * release() undoes this before a new control is created or the site goes away. Member access by id
 * or name ends in the control's IDispatch, with check() turning failed results into ComError.
 * Events come the other way, from the control into Sink::Invoke and out as controlEvent.
 */
#include "ControlSite.h"

#include "ComLoader.h"
#include "IControlWidget.h"
#include "SingleInterfaceObject.h"

#include <QVBoxLayout>

namespace com {

using namespace Qt::StringLiterals;

// The site's event sink: a small dispatch object that forwards every call
// to the site's signal.
class ControlSite::Sink final : public SingleInterfaceObject<IDispatch>
{
public:
    explicit Sink(ControlSite *site) : m_site(site) {}
    // The control may still hold a reference to the sink after the site lets go; later calls then
    // succeed without reaching the site.
    void detach() { m_site = nullptr; }

    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return DISP_E_UNKNOWNNAME; }
    // args is passed on by reference, so a directly connected receiver can change a value and the
    // control reads it back, as with the key of a key press.
    HRESULT Invoke(DispId member, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *result) override
    {
        if (result)
            *result = QVariant();
        if (m_site)
            emit m_site->controlEvent(member, args);
        return S_OK;
    }

private:
    ControlSite *m_site;
};

ControlSite::ControlSite(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ControlSite::~ControlSite()
{
    // Must happen before ~QWidget deletes the children, because the embedded widget belongs to the
    // control.
    release();
}

void ControlSite::check(HRESULT h, const QString &what)
{
    if (SUCCEEDED(h))
        return;
    // The control's own error text wins; without one, "the name Foo" becomes "the name Foo
    // failed".
    QString text = takeErrorInfo();
    if (text.isEmpty())
        text = what + u" failed"_s;
    throw ComError(h, text);
}

void ControlSite::create(const QString &classText, const QString &registryPath)
{
    release();
    ComPtr<IUnknown> object;
    check(ComLoader::createInstance(classText, IUnknown::iid(), object.putVoid(), registryPath), u"creating "_s + classText);
    ComPtr<IDispatch> dispatch = object.as<IDispatch>();
    ComPtr<IControlWidget> widgetSource = object.as<IControlWidget>();
    QWidget *widget = nullptr;
    if (widgetSource)
        check(widgetSource->GetWidget(&widget), u"the control's widget"_s);

    // Stored only after the checks have passed: if creation or GetWidget fails, the site stays
    // empty, with the earlier control already released.
    m_object = object;
    m_dispatch = dispatch;
    if (widget) {
        m_widget = widget;
        widget->setParent(this);
        layout()->addWidget(widget);
        // setParent() hides a widget, so it has to be shown again.
        widget->show();
    }
    // our controls have one connection point, the class's default source
    if (auto point = object.as<IConnectionPoint>()) {
        m_sink = new Sink(this);
        // A refused connection is no error: the control works without events. m_connection stays
        // null then, which tells release() that the cookie means nothing.
        if (SUCCEEDED(point->Advise(m_sink, &m_cookie)))
            m_connection = ComPtr<IUnknown>(static_cast<IUnknown *>(point.get()));
        // Keeps a text left by a failed Advise from turning up in a later check().
        clearErrorInfo();
    }
}

void ControlSite::release()
{
    if (!m_object)
        return;
    // no events reach the host while the control is taken apart
    if (m_sink)
        m_sink->detach();
    // The pointer is null if the control has no widget or it was already destroyed.
    if (m_widget) {
        layout()->removeWidget(m_widget);
        m_widget->hide();
        m_widget->setParent(nullptr);
    }
    m_widget.clear();
    if (m_connection) {
        if (auto point = m_connection.as<IConnectionPoint>())
            point->Unadvise(m_cookie);
        m_connection.reset();
    }
    if (m_sink) {
        m_sink->detach();
        // Released, not deleted, since the control may hold a reference too.
        m_sink->Release();
        m_sink = nullptr;
    }
    m_dispatch.reset();
    m_object.reset();
    clearErrorInfo();
}

const TypeDesc &ControlSite::typeInfo() const
{
    if (!m_dispatch)
        throw ComError(E_UNEXPECTED, u"no control"_s);
    const TypeDesc *desc = nullptr;
    check(m_dispatch->GetTypeInfo(0, 0, &desc), u"describing the control"_s);
    if (!desc)
        throw ComError(E_FAIL, u"the control has no description"_s);
    return *desc;
}

DispId ControlSite::idOfName(const QString &name) const
{
    if (!m_dispatch)
        throw ComError(E_UNEXPECTED, u"no control"_s);
    DispId id = DISPID_UNKNOWN;
    check(m_dispatch->GetIDsOfNames({name}, 0, &id), u"the name "_s + name);
    return id;
}

void ControlSite::invoke(DispId id, std::uint16_t kind, QVariantList &args, QVariant *result) const
{
    if (!m_dispatch)
        throw ComError(E_UNEXPECTED, u"no control"_s);
    check(m_dispatch->Invoke(id, 0, kind, args, result), u"member #"_s + QString::number(id));
}

QVariant ControlSite::get(DispId id) const
{
    QVariantList args;
    QVariant result;
    invoke(id, PropertyGet, args, &result);
    return result;
}

// Assigns by value, where setRef() assigns by reference. For an ActiveFormControl's Font, this
// copies the font's values, while setRef() makes the host's object the one later reads return.
void ControlSite::set(DispId id, const QVariant &value)
{
    QVariantList args{value};
    invoke(id, PropertyPut, args, nullptr);
}

void ControlSite::setRef(DispId id, const QVariant &value)
{
    QVariantList args{value};
    invoke(id, PropertyPutRef, args, nullptr);
}

QVariant ControlSite::call(DispId id, QVariantList &args)
{
    QVariant result;
    invoke(id, Method, args, &result);
    return result;
}

} // namespace com
