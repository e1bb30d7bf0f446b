/*
 * Keeps the last values written for each control number and adds the writing and calculating calls
 * to one shared text record. Methods that take a control number go through at first, so a wrong
 * number throws before anything is stored or recorded. Calculate computes nothing itself: it
 * records the call and runs the onCalculate hook, which can plant results through setResult for
 * property to return. Reading leaves the record alone.
 */
#include "CalcControls.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

CalcControlsStandIn::Control &CalcControlsStandIn::at(int control)
{
    if (control < 0 || control >= Count)
        throw std::out_of_range("no calculation control " + std::to_string(control));
    return m_controls[std::size_t(control)];
}

const CalcControlsStandIn::Control &CalcControlsStandIn::at(int control) const
{
    // The cast lets both versions share one range check; at changes nothing itself, and the result
    // goes back out as const.
    return const_cast<CalcControlsStandIn *>(this)->at(control);
}

void CalcControlsStandIn::ClearCalculation(int control)
{
    at(control).xml.clear();
    m_calls.append(u"ClearCalculation(%1)"_s.arg(control));
}

void CalcControlsStandIn::setCalcXML(int control, const QString &xml)
{
    at(control).xml = xml;
    m_calls.append(u"CalcXML(%1)"_s.arg(control));
}

QString CalcControlsStandIn::CalcXML(int control) const
{
    return at(control).xml;
}

int CalcControlsStandIn::Elliptical(int control) const
{
    return at(control).elliptical;
}

void CalcControlsStandIn::setElliptical(int control, int value)
{
    // This value is kept apart from the dispatch properties, so one written through setProperty is
    // not seen by Elliptical.
    at(control).elliptical = value;
    m_calls.append(u"Elliptical(%1,%2)"_s.arg(control).arg(value));
}

void CalcControlsStandIn::DrawCalc(int control)
{
    // Called only for its range check; the control it returns is not needed.
    at(control);
    m_calls.append(u"DrawCalc(%1)"_s.arg(control));
}

void CalcControlsStandIn::setLanguageId(int control, const QString &languageId)
{
    at(control).languageId = languageId;
    m_calls.append(u"LanguageId(%1,%2)"_s.arg(control).arg(languageId));
}

void CalcControlsStandIn::setProperty(int control, int dispid, const QVariant &value)
{
    at(control).properties.insert(dispid, value);
    // The record holds the value as text, so its type is lost: the double 3.0 and the int 3 both
    // end in "3)".
    m_calls.append(u"put(%1,%2,%3)"_s.arg(control).arg(dispid).arg(value.toString()));
}

QVariant CalcControlsStandIn::property(int control, int dispid) const
{
    // An id that was never written gives an invalid QVariant, which converts to empty text or 0.
    return at(control).properties.value(dispid);
}

void CalcControlsStandIn::SetDrillhole(int control, const QString &side, int nr, double posX, double posY,
                                       double dia, double toPosX, double toPosY)
{
    at(control);
    m_calls.append(u"SetDrillhole(%1,%2,%3,%4,%5,%6,%7,%8)"_s.arg(control)
                       .arg(side)
                       .arg(nr)
                       .arg(posX)
                       .arg(posY)
                       .arg(dia)
                       .arg(toPosX)
                       .arg(toPosY));
}

void CalcControlsStandIn::Calculate(int control)
{
    at(control);
    m_calls.append(u"Calculate(%1)"_s.arg(control));
    // The call is recorded before the hook runs, so it stays in the record even when the hook
    // throws.
    if (onCalculate)
        onCalculate(control);
}

void CalcControlsStandIn::setResult(int control, int dispid, const QVariant &value)
{
    // Shares the store with setProperty, so a later write to the same id replaces the result. The
    // call is not recorded.
    at(control).properties.insert(dispid, value);
}
