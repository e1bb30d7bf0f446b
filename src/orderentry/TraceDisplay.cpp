/*
 * Keeps the properties written to a trace display under their names and logs each write as
 * name=value, in one call list together with the drillhole calls, so the list shows the order in
 * which both came.
 */
#include "TraceDisplay.h"

using namespace Qt::StringLiterals;

void TraceDisplayStandIn::setProperty(const QString &name, const QVariant &value)
{
    m_properties.insert(name, value);
    m_calls.append(name + u'=' + value.toString());
}

void TraceDisplayStandIn::SetDrillhole(const QString &side, int hole, double posX, double posY, double dia,
                                       double toPosX, double toPosY)
{
    // Hole numbers run from 1 to 5; a call with another number leaves no entry.
    if (hole < 1 || hole > 5)
        return;
    m_calls.append(u"SetDrillhole(%1,%2,%3,%4,%5,%6,%7)"_s.arg(side)
                       .arg(hole)
                       .arg(posX)
                       .arg(posY)
                       .arg(dia)
                       .arg(toPosX)
                       .arg(toPosY));
}
