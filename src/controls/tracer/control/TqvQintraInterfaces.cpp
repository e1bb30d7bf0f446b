/*
 * Gives the two dispatch interfaces their ids and descriptions and builds the type library that
 * describes the control to a host. The library is filled on the first call to typeLibrary() and
 * the same object is handed out afterwards, so moduleInfo() can keep its address. Its coclass
 * refers to the dispatch and event interfaces by name, which ties the three entries together.
 */
#include "TqvQintraInterfaces.h"

#include "TypeLibrary.h"

using namespace com;

// The id is spelled out again here and has to stay equal to DispatchIdText; the page's id below
// likewise to PageInterfaceIdText.
ZK_COM_DEFINE_INTERFACE(DTqvQintra, DTQVQINTRA_MEMBERS, "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F02}",
                        com::TypeDesc::Kind::DispInterface, 0, "Dispatchschnittstelle für Qintra Control")
ZK_COM_DEFINE_INTERFACE(DTqvQintraPage, DTQVQINTRAPAGE_MEMBERS, "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F06}",
                        com::TypeDesc::Kind::DispInterface, com::TypeHidden, "")

namespace qintra {

const TypeLibrary &typeLibrary()
{
    static TypeLibrary lib;
    if (lib.types.isEmpty()) {
        lib.name = QStringLiteral("TqvQintraLib");
        lib.guid = Guid::literal(LibraryIdText);
        lib.major = VersionMajor;
        lib.minor = VersionMinor;
        lib.lcid = 0;
        lib.help = QStringLiteral("TQV Qintra ActiveX-Steuerelementmodul");
        lib.helpFile = QStringLiteral("Qintra.hlp");
        lib.describeNeedsRegistration = true;
        lib.fileVersion = QStringLiteral("4.42.0.1");
        lib.productVersion = QStringLiteral("4.42.0.1");

        // A copy, renamed with a leading underscore; the coclass below names its default interface
        // by exactly this string.
        TypeDesc dispatch = DTqvQintra::typeDesc();
        dispatch.name = QStringLiteral("_DTqvQintra");
        lib.add(dispatch);

        TypeDesc events;
        events.kind = TypeDesc::Kind::DispInterface;
        events.name = QStringLiteral("_DTqvQintraEvents");
        events.guid = Guid::literal(EventsIdText);
        events.help = QStringLiteral("Ereignisschnittstelle für Qintra Control");
        MemberDesc trace;
        trace.name = QStringLiteral("TraceEvent");
        trace.id = dispid::TraceEvent;
        trace.help = QStringLiteral("method TraceEvent");
        // Number, then text, in the order logAndFire() passes them; it casts the number to a
        // short, hence I2.
        trace.params = {ParamDesc{{VarType::I2, {}}, false}, ParamDesc{{VarType::Bstr, {}}, false}};
        events.members = {trace};
        lib.add(events);

        TypeDesc coclass;
        coclass.kind = TypeDesc::Kind::CoClass;
        coclass.name = QStringLiteral("TqvQintra");
        coclass.guid = Guid::literal(ControlClassIdText);
        coclass.help = QStringLiteral("Qintra Control");
        coclass.flags = TypeCreatable | TypeControl;
        coclass.defaultInterface = QStringLiteral("_DTqvQintra");
        coclass.defaultSource = QStringLiteral("_DTqvQintraEvents");
        lib.add(coclass);
    }
    return lib;
}

} // namespace qintra
