/*
 * Converts loosely typed QVariant values to the automation types and formats them for display.
 * Each conversion first sorts the value into a small set of sources, then picks the rule for the
 * wanted type. The integer types share one path: integerOf produces a rounded number, inRange
 * checks it against the target's limits, and the cast comes last. Objects travel inside a QVariant
 * as a DispatchRef, which dispatchVariant wraps and dispatchOf unwraps.
 */
#include "Variant.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace com {

using namespace Qt::StringLiterals;

QString varTypeName(VarType vt)
{
    switch (vt) {
    case VarType::Empty:
        return u"void"_s;
    case VarType::Bool:
        return u"VARIANT_BOOL"_s;
    case VarType::I2:
        return u"I2"_s;
    case VarType::I4:
        return u"I4"_s;
    case VarType::UI4:
        return u"UI4"_s;
    case VarType::R8:
        return u"R8"_s;
    case VarType::Bstr:
        return u"BSTR"_s;
    case VarType::Color:
        return u"OLE_COLOR"_s;
    case VarType::Dispatch:
        return u"IDispatch"_s;
    case VarType::Variant:
        return u"VARIANT"_s;
    }
    return {};
}

QString TypeRef::displayName() const
{
    return name.isEmpty() ? varTypeName(vt) : name;
}

// A null pointer still gives a valid variant holding an empty DispatchRef, so it is later classed
// as an object and not as an empty value.
QVariant dispatchVariant(IDispatch *p)
{
    return QVariant::fromValue(DispatchRef(ComPtr<IDispatch>(p)));
}

// Null has two meanings here: the variant holds something other than an object, or it holds an
// empty reference.
ComPtr<IDispatch> dispatchOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<DispatchRef>())
        return v.value<DispatchRef>().ptr();
    return {};
}

namespace {

enum class Source { Empty, Bool, Integer, Unsigned, Real, Text, Dispatch, Other };

Source sourceOf(const QVariant &v)
{
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr)
        return Source::Empty;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Source::Bool;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Source::Integer;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return Source::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Source::Real;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Source::Text;
    default:
        break;
    }
    // Compared apart from the switch because the id of a custom type is assigned at run time and
    // cannot be a case label.
    if (v.metaType() == QMetaType::fromType<DispatchRef>())
        return Source::Dispatch;
    return Source::Other;
}

// Reads a number written as text: an integer, or a decimal with '.'.
bool parseNumber(const QString &text, double *real, qlonglong *integer, bool *isInteger)
{
    // Integers are tried first so that large ones stay exact; a double holds whole numbers exactly
    // just up to 2^53. "12.5" fails that attempt and is read as a decimal, as are digits beyond
    // the 64-bit range. Blank text is no number.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    *integer = t.toLongLong(&ok);
    if (ok) {
        *isInteger = true;
        *real = static_cast<double>(*integer);
        return true;
    }
    *isInteger = false;
    *real = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*real);
}

// An integer value of the source, rounded as automation rounds (half to
// even); false when it is no number at all.
HRESULT integerOf(const QVariant &v, long double *value)
{
    switch (sourceOf(v)) {
    case Source::Empty:
        *value = 0;
        return S_OK;
    // Automation represents true as -1, all bits set, so a true value becomes -1 in the signed
    // integer types.
    case Source::Bool:
        *value = v.toBool() ? -1 : 0;
        return S_OK;
    case Source::Integer:
        *value = static_cast<long double>(v.toLongLong());
        return S_OK;
    case Source::Unsigned:
        *value = static_cast<long double>(v.toULongLong());
        return S_OK;
    case Source::Real: {
        const double d = v.toDouble();
        // Infinity and NaN have no integer form and are reported as overflow here, before the
        // range check.
        if (!std::isfinite(d))
            return DISP_E_OVERFLOW;
        *value = std::nearbyint(static_cast<long double>(d));
        return S_OK;
    }
    case Source::Text: {
        double real = 0;
        qlonglong integer = 0;
        bool isInteger = false;
        if (!parseNumber(v.toString(), &real, &integer, &isInteger))
            return DISP_E_TYPEMISMATCH;
        *value = isInteger ? static_cast<long double>(integer) : std::nearbyint(static_cast<long double>(real));
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Both bounds are allowed. The check sees the number after rounding: for I2, 32767.4 becomes 32767
// and passes, while 32767.5 becomes 32768 and overflows.
HRESULT inRange(long double value, long double low, long double high)
{
    return value < low || value > high ? DISP_E_OVERFLOW : S_OK;
}

} // namespace

// Writes *out on success alone; each failure returns before the assignment.
HRESULT coerce(const QVariant &value, VarType to, QVariant *out)
{
    const Source src = sourceOf(value);
    long double n = 0;
    HRESULT h = S_OK;
    switch (to) {
    case VarType::Empty:
        *out = QVariant();
        return S_OK;
    case VarType::Variant:
        *out = value;
        return S_OK;
    case VarType::Bool:
        switch (src) {
        case Source::Empty:
            *out = false;
            return S_OK;
        case Source::Bool:
            *out = value.toBool();
            return S_OK;
        case Source::Integer:
        case Source::Unsigned:
        case Source::Real:
            *out = value.toDouble() != 0.0;
            return S_OK;
        // The two words are tried before numbers, in any letter case. "0.0" then gives false and
        // "-1" true; other words and blank text are a type mismatch, unlike an empty variant,
        // which gives false.
        case Source::Text: {
            const QString t = value.toString().trimmed();
            if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0) {
                *out = true;
                return S_OK;
            }
            if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0) {
                *out = false;
                return S_OK;
            }
            double real = 0;
            qlonglong integer = 0;
            bool isInteger = false;
            if (!parseNumber(t, &real, &integer, &isInteger))
                return DISP_E_TYPEMISMATCH;
            *out = real != 0.0;
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VarType::I2:
        // The range check must precede the cast, since converting a floating value that does not
        // fit the integer type is undefined. The same order holds for the other integer targets.
        if ((h = integerOf(value, &n)) < 0 || (h = inRange(n, -32768, 32767)) < 0)
            return h;
        *out = QVariant::fromValue(static_cast<short>(n));
        return S_OK;
    case VarType::I4:
        if ((h = integerOf(value, &n)) < 0 || (h = inRange(n, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max())) < 0)
            return h;
        *out = static_cast<int>(n);
        return S_OK;
    case VarType::UI4:
        if ((h = integerOf(value, &n)) < 0 || (h = inRange(n, 0, std::numeric_limits<std::uint32_t>::max())) < 0)
            return h;
        *out = static_cast<uint>(n);
        return S_OK;
    // Accepts the signed and the unsigned 32-bit range together. A negative number is cast through
    // int32 first, because a direct cast to unsigned would be undefined: -2147483643 becomes
    // 2147483653, which is 0x80000005.
    case VarType::Color:
        // a system colour written as a signed 32-bit number is the same colour
        if ((h = integerOf(value, &n)) < 0 || (h = inRange(n, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::uint32_t>::max())) < 0)
            return h;
        *out = n < 0 ? static_cast<uint>(static_cast<std::int32_t>(n)) : static_cast<uint>(n);
        return S_OK;
    case VarType::R8:
        switch (src) {
        case Source::Empty:
            *out = 0.0;
            return S_OK;
        case Source::Bool:
            *out = value.toBool() ? -1.0 : 0.0;
            return S_OK;
        case Source::Integer:
        case Source::Unsigned:
        case Source::Real:
            *out = value.toDouble();
            return S_OK;
        // Text is read with "." as the decimal point whatever the user's locale, so the same text
        // gives the same number everywhere.
        case Source::Text: {
            double real = 0;
            qlonglong integer = 0;
            bool isInteger = false;
            if (!parseNumber(value.toString(), &real, &integer, &isInteger))
                return DISP_E_TYPEMISMATCH;
            *out = real;
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VarType::Bstr:
        switch (src) {
        case Source::Empty:
            *out = QString();
            return S_OK;
        case Source::Bool:
            *out = value.toBool() ? u"True"_s : u"False"_s;
            return S_OK;
        case Source::Integer:
        case Source::Unsigned:
            *out = QString::number(value.toLongLong());
            // Replaces the signed text set above; an unsigned value beyond the signed 64-bit
            // maximum would otherwise come out negative.
            if (src == Source::Unsigned)
                *out = QString::number(value.toULongLong());
            return S_OK;
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 is written
        // "0.3". The last digits of a double can be lost on the way back.
        case Source::Real:
            *out = QLocale::c().toString(value.toDouble(), 'g', 15);
            return S_OK;
        case Source::Text:
            *out = value.toString();
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VarType::Dispatch:
        // An empty value becomes a null object reference rather than an error, so an object
        // argument can be left unset.
        if (src == Source::Empty) {
            *out = QVariant::fromValue(DispatchRef());
            return S_OK;
        }
        if (src == Source::Dispatch) {
            *out = value;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    // Reached just for a VarType outside the enumeration, as each case above returns.
    return DISP_E_BADVARTYPE;
}

QString formatValue(const QVariant &value)
{
    switch (sourceOf(value)) {
    case Source::Empty:
        return u"empty"_s;
    case Source::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case Source::Integer:
    case Source::Unsigned:
        return value.toString();
    case Source::Real:
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    case Source::Text: {
        QString t = value.toString();
        // The backslash is replaced first; later it would double the backslashes that the other
        // replacements insert. A quote inside the text becomes \" and a line break \n, so the
        // result stays on one line.
        t.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
        return u'"' + t + u'"';
    }
    case Source::Dispatch:
        return dispatchOf(value) ? u"<object>"_s : u"<nothing>"_s;
    case Source::Other:
        break;
    }
    // A type without a conversion rule is shown by its Qt type name in angle brackets.
    return u"<"_s + QString::fromLatin1(value.typeName()) + u'>';
}

} // namespace com
