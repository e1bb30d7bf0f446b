/*
 * Holds the member table from which the control's dispatch interface is declared, beside the ids
 * and the version that the type library and the class registration use. QintraControl carries the
 * members' names in its impl_ methods, which do the work behind each one. A property put stores
 * the value and marks the control modified; Start copies the values into the session's plan, and
 * the session's events come back through TraceEvent.
 */
#pragma once

// The contract of the tracer control TqvQintra: its fixed identifiers,
// ProgIDs and the dispatch interface a host binds to by dispatch id. The
// host includes this header only.

#include "ComInterfaces.h"
#include "MemberTable.h"

#include <cstdint>

namespace qintra {

inline const char *const LibraryIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F01}";
inline const char *const DispatchIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F02}";
// Used both for the event interface in the type library and as the control class's eventInterface,
// so the two agree.
inline const char *const EventsIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F03}";
inline const char *const ControlClassIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F04}";
inline const char *const PageClassIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F05}";
inline const char *const PageInterfaceIdText = "{5D2A7C10-3B8E-4F61-9A47-2C1E8B6D4F06}";

inline const char *const ControlProgId = "TqvQintra.QintraCtrl.1";
inline const char *const PageProgId = "QINTRA.QintraPropPage.1";

// Drawn on the control and written to the type library; the four-part file and product versions
// there are separate strings and have to be changed along with these.
constexpr int VersionMajor = 4;
constexpr int VersionMinor = 42;

namespace dispid {
// From 1001 up, Start runs no session but imports SetData.bin with the value less 1000 as its
// format: 1003 gives format 3. These ids appear again as plain numbers in the member table, and
// both places must agree.
constexpr com::DispId TracerTyp = 1;
constexpr com::DispId CharLength = 2;
// A value above 10 also carries the debug level: Start splits 32 into debug level 3 and stop
// length 2 and leaves the property at 2.
constexpr com::DispId StopLength = 3;
constexpr com::DispId Rate = 4;
constexpr com::DispId Parity = 5;
// Start changes the property itself: 4 becomes 3, and some tracer types set it to 0.
constexpr com::DispId FlowCtrl = 6;
constexpr com::DispId Port = 7;
// Gives -1 when a session is still active after the attempt to stop it. Otherwise it gives 0
// without waiting for the trace to end.
constexpr com::DispId Start = 8;
// Blocks the caller: up to 27 waits of 200 ms, about 5.4 s, for the session to end, and then until
// the worker has been joined.
constexpr com::DispId Stop = 9;
constexpr com::DispId GetData = 10;
constexpr com::DispId IPAddress = 11;
constexpr com::DispId IPPort = 12;
constexpr com::DispId GetIPTracers = 13;
// Ends this control's running session before importing. Gives -22 for an unsupported format, with
// the session left alone, and -87 when the import throws.
constexpr com::DispId SetData = 14;
// For hosts without unsigned numbers: an IPAddress of 3232235521 reads here as -1062731775, and
// writing that back restores the same bits.
constexpr com::DispId IPAddrAlt = 15;
constexpr com::DispId IPPortAlt = 16;
// of the event interface: TraceEvent(short EventNo, BSTR EventText)
constexpr com::DispId TraceEvent = 1;
} // namespace dispid

} // namespace qintra

// Members in dispatch-id order. The two Alt properties are signed views of
// the 32 bits that IPAddress and IPPort hold.
#define DTQVQINTRA_MEMBERS(X)                                                                                          \
    X(get, TracerTyp, 1, com::Persisted, (10), "property TracerTyp", (std::int16_t * value), (value))                  \
    X(put, TracerTyp, 1, com::Persisted, (10), "property TracerTyp", (std::int16_t value), (value))                    \
    X(get, CharLength, 2, com::Persisted, (8), "property CharLength", (std::int16_t * value), (value))                 \
    X(put, CharLength, 2, com::Persisted, (8), "property CharLength", (std::int16_t value), (value))                   \
    X(get, StopLength, 3, com::Persisted, (0), "property StopLength", (std::int16_t * value), (value))                 \
    X(put, StopLength, 3, com::Persisted, (0), "property StopLength", (std::int16_t value), (value))                   \
    X(get, Rate, 4, com::Persisted, (19200), "property Rate", (std::int32_t * value), (value))                         \
    X(put, Rate, 4, com::Persisted, (19200), "property Rate", (std::int32_t value), (value))                           \
    X(get, Parity, 5, com::Persisted, (0), "property Parity", (std::int16_t * value), (value))                         \
    X(put, Parity, 5, com::Persisted, (0), "property Parity", (std::int16_t value), (value))                           \
    X(get, FlowCtrl, 6, com::Persisted, (0), "property FlowCtrl", (std::int16_t * value), (value))                     \
    X(put, FlowCtrl, 6, com::Persisted, (0), "property FlowCtrl", (std::int16_t value), (value))                       \
    X(get, Port, 7, com::Persisted, (1), "property Port", (std::int16_t * value), (value))                             \
    X(put, Port, 7, com::Persisted, (1), "property Port", (std::int16_t value), (value))                               \
    X(method, Start, 8, 0, (), "method Start", (std::int16_t * result), (result))                                      \
    X(method, Stop, 9, 0, (), "method Stop", (std::int16_t * result), (result))                                        \
    X(method, GetData, 10, 0, (), "method GetData", (std::int16_t Format, QString *result), (Format, result))          \
    X(get, IPAddress, 11, 0, (), "property IPAddress", (std::uint32_t * value), (value))                               \
    X(put, IPAddress, 11, 0, (), "property IPAddress", (std::uint32_t value), (value))                                 \
    X(get, IPPort, 12, 0, (), "property IPPort", (std::uint32_t * value), (value))                                     \
    X(put, IPPort, 12, 0, (), "property IPPort", (std::uint32_t value), (value))                                       \
    X(method, GetIPTracers, 13, 0, (), "method GetIPTracers", (QString * result), (result))                            \
    X(method, SetData, 14, 0, (), "method SetData", (std::int16_t Format, const QString &data, std::int16_t *result),  \
      (Format, data, result))                                                                                          \
    X(get, IPAddrAlt, 15, 0, (), "property IPAddrALt", (std::int32_t * value), (value))                                \
    X(put, IPAddrAlt, 15, 0, (), "property IPAddrALt", (std::int32_t value), (value))                                  \
    X(get, IPPortAlt, 16, 0, (), "property IPPortAlt", (std::int32_t * value), (value))                                \
    X(put, IPPortAlt, 16, 0, (), "property IPPortAlt", (std::int32_t value), (value))

// The defaults in the table repeat the initial values of ConnectionValues, such as 19200 for Rate,
// and have to be kept equal to them. The address and port rows are not marked Persisted and have
// no default.
ZK_COM_DECLARE_INTERFACE(DTqvQintra, DTQVQINTRA_MEMBERS)

#define DTQVQINTRAPAGE_MEMBERS(X)
ZK_COM_DECLARE_INTERFACE(DTqvQintraPage, DTQVQINTRAPAGE_MEMBERS)

namespace qintra {
// The type library TqvQintraLib 4.42 with its three types.
const com::TypeLibrary &typeLibrary();
} // namespace qintra
