#pragma once

#include "ComPtr.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

// Automation values in QVariant: VARIANT_BOOL is bool (it converts to the
// number -1 for true), I2 short, I4 int, UI4 uint, R8 double, BSTR
// QString, OLE_COLOR uint, a dispatch pointer (a font object too) a
// DispatchRef, VARIANT any of these. coerce() turns a value into the type
// a member declares and refuses what does not fit.
namespace com {

enum class VarType { Empty, Bool, I2, I4, UI4, R8, Bstr, Color, Dispatch, Variant };

// A value's type as a member declares it: the automation type and, for
// enumerations, OLE_COLOR and font objects, the declared name.
struct TypeRef
{
    VarType vt = VarType::Empty;
    QString name; // empty: the automation type's own name

    QString displayName() const;
    friend bool operator==(const TypeRef &, const TypeRef &) = default;
};

QString varTypeName(VarType vt);

// A reference to a dispatch object carried in a QVariant.
class DispatchRef
{
public:
    DispatchRef() = default;
    explicit DispatchRef(ComPtr<IDispatch> p) : m_p(std::move(p)) {}
    IDispatch *get() const { return m_p.get(); }
    const ComPtr<IDispatch> &ptr() const { return m_p; }
    friend bool operator==(const DispatchRef &a, const DispatchRef &b) { return a.m_p.get() == b.m_p.get(); }

private:
    ComPtr<IDispatch> m_p;
};

QVariant dispatchVariant(IDispatch *p);         // takes a reference of its own
ComPtr<IDispatch> dispatchOf(const QVariant &v); // null for an empty value

// Converts value to the type; on failure returns DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW and leaves out untouched.
HRESULT coerce(const QVariant &value, VarType to, QVariant *out);

// A value as a script or a log line shows it: numbers plain, texts in
// double quotes, booleans true/false, a dispatch object as "<object>".
QString formatValue(const QVariant &value);

} // namespace com

Q_DECLARE_METATYPE(com::DispatchRef)
