#pragma once

#include "ComPtr.h"
#include "ErrorInfo.h"
#include "TypeLibrary.h"

#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

namespace com {

// The host's place for one control: creates it by class id or ProgID,
// fills itself with the control's widget, re-emits the control's events as
// a signal, and offers its members by dispatch id or name. Every failure
// raises ComError with the result code and the control's error text.
class ControlSite : public QWidget
{
    Q_OBJECT

public:
    explicit ControlSite(QWidget *parent = nullptr);
    ~ControlSite() override;

    // registryPath empty: the default registry file.
    void create(const QString &classText, const QString &registryPath = {});
    // Takes the widget back, disconnects the events and releases the
    // control; nothing happens without one.
    void release();
    bool hasControl() const { return static_cast<bool>(m_object); }

    IUnknown *object() const { return m_object.get(); }
    IDispatch *dispatch() const { return m_dispatch.get(); }
    QWidget *controlWidget() const { return m_widget.data(); }

    // The control's interface by its identifier, for calls through slots.
    template <class I>
    ComPtr<I> queryInterface() const
    {
        ComPtr<I> p;
        check(m_object ? m_object->QueryInterface(I::iid(), p.putVoid()) : E_UNEXPECTED,
              QStringLiteral("interface ") + I::iid().toString());
        return p;
    }

    // The description of the control's dispatch interface (may fail when
    // the library wants its type library registered first).
    const TypeDesc &typeInfo() const;
    DispId idOfName(const QString &name) const;

    QVariant get(DispId id) const;
    QVariant get(const QString &name) const { return get(idOfName(name)); }
    void set(DispId id, const QVariant &value);
    void set(const QString &name, const QVariant &value) { set(idOfName(name), value); }
    void setRef(DispId id, const QVariant &value);
    QVariant call(DispId id, QVariantList &args);
    QVariant call(DispId id, QVariantList &&args) { return call(id, args); }
    QVariant call(const QString &name, QVariantList &args) { return call(idOfName(name), args); }
    QVariant call(const QString &name, QVariantList &&args) { return call(idOfName(name), args); }

    // Throws ComError with the error information when h failed.
    static void check(HRESULT h, const QString &what);

signals:
    // An event of the control; a receiver may change by-reference
    // arguments in args (direct connections only).
    void controlEvent(int dispid, QVariantList &args);

private:
    class Sink;
    friend class Sink;

    void invoke(DispId id, std::uint16_t kind, QVariantList &args, QVariant *result) const;

    ComPtr<IUnknown> m_object;
    ComPtr<IDispatch> m_dispatch;
    QPointer<QWidget> m_widget;
    Sink *m_sink = nullptr;
    ComPtr<IUnknown> m_connection; // the connection point, while connected
    std::uint32_t m_cookie = 0;
};

} // namespace com
