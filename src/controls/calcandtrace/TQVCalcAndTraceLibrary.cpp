/*
 * Builds the in-memory type library description on the first call to typeLibrary() and hands out
 * the same static object afterwards. For each control it adds the interface, then the event
 * interface, then the class; the enumerations follow. Names tie the three together: the class
 * refers to its interfaces by strings built from the control's name, so the naming pattern must
 * stay the same in each helper.
 */
#include "TQVCalcAndTraceLibrary.h"

#include "TQVCalcAndTraceInterfaces.h"

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

// The ids come from FormEvent, but the slots come from the order of the table below, so moving a
// row changes slots without changing ids.
TypeDesc eventInterface(const QString &control, const char *iid)
{
    TypeDesc t;
    t.kind = TypeDesc::Kind::DispInterface;
    t.name = u"I"_s + control + u"Events"_s;
    t.guid = Guid::literal(iid);
    t.help = u"Ereignis-Interface für "_s + control + u"-Element"_s;
    const struct
    {
        const char *name;
        DispId id;
    } events[] = {{"OnActivate", FormEvent::OnActivate},     {"OnClick", FormEvent::OnClick},
                  {"OnCreate", FormEvent::OnCreate},         {"OnDblClick", FormEvent::OnDblClick},
                  {"OnDestroy", FormEvent::OnDestroy},       {"OnDeactivate", FormEvent::OnDeactivate},
                  {"OnKeyPress", FormEvent::OnKeyPress},     {"OnMouseEnter", FormEvent::OnMouseEnter},
                  {"OnMouseLeave", FormEvent::OnMouseLeave}, {"OnPaint", FormEvent::OnPaint}};
    for (const auto &e : events) {
        MemberDesc m;
        m.name = QString::fromLatin1(e.name);
        m.id = e.id;
        m.kind = MemberKind::Method;
        // Taken before the append, so the first event gets slot 0 and the tenth slot 9.
        m.slot = t.members.size();
        if (e.id == FormEvent::OnKeyPress)
            m.params = {ParamDesc{{VarType::I2, {}}, true}};
        t.members.append(m);
    }
    return t;
}

// The default interface and event source are given by name: TQVCalc refers to ITQVCalc and
// ITQVCalcEvents, which must match the descriptions addControl() adds just before.
TypeDesc coclass(const QString &control, const char *clsid)
{
    TypeDesc t;
    t.kind = TypeDesc::Kind::CoClass;
    t.name = control;
    t.guid = Guid::literal(clsid);
    t.help = control + u" Element"_s;
    t.flags = TypeCreatable | TypeControl;
    t.defaultInterface = u"I"_s + control;
    t.defaultSource = u"I"_s + control + u"Events"_s;
    return t;
}

// Drops the interface name's first letter to get the control name, so ITQVTrace gives TQVTrace. An
// interface without that prefix would lose a real letter.
void addControl(TypeLibrary &lib, const TypeDesc &iface, const char *eventsIid, const char *clsid)
{
    const QString control = iface.name.mid(1);
    lib.add(iface);
    lib.add(eventInterface(control, eventsIid));
    lib.add(coclass(control, clsid));
}

} // namespace

const TypeLibrary &typeLibrary()
{
    static TypeLibrary lib;
    // A non-empty type list marks the library as filled; without this test each call would append
    // the types again.
    if (!lib.types.isEmpty())
        return lib;
    lib.name = u"TQVCalcAndTrace"_s;
    lib.guid = Guid::literal(LibraryId);
    lib.major = 1;
    lib.minor = 0;
    lib.lcid = 0x409;
    lib.fileVersion = QString::fromLatin1(FileVersion);
    lib.productVersion = QString::fromLatin1(ProductVersion);
    addControl(lib, ITQVTrace::typeDesc(), ITQVTraceEventsId, TQVTraceClassId);
    addControl(lib, ITQVCalc::typeDesc(), ITQVCalcEventsId, TQVCalcClassId);
    addControl(lib, ITQVScreenShape::typeDesc(), ITQVScreenShapeEventsId, TQVScreenShapeClassId);
    addControl(lib, ITQVShapeSizer::typeDesc(), ITQVShapeSizerEventsId, TQVShapeSizerClassId);
    lib.addEnum(u"TxActiveFormBorderStyle"_s, Guid{},
                {{u"afbNone"_s, 0}, {u"afbSingle"_s, 1}, {u"afbSunken"_s, 2}, {u"afbRaised"_s, 3}});
    lib.addEnum(u"TxPrintScale"_s, Guid{}, {{u"poNone"_s, 0}, {u"poProportional"_s, 1}, {u"poPrintToFit"_s, 2}});
    lib.addEnum(u"TxMouseButton"_s, Guid{}, {{u"mbLeft"_s, 0}, {u"mbRight"_s, 1}, {u"mbMiddle"_s, 2}});
    lib.addEnum(u"TxPopupMode"_s, Guid{}, {{u"pmNone"_s, 0}, {u"pmAuto"_s, 1}, {u"pmExplicit"_s, 2}});
    return lib;
}

} // namespace calcandtrace
