#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// Network tracers announce themselves by UDP datagrams on port 33511. The
// listener collects them for a fixed window into a list of entries
// "<code>:<ip>:<port>" separated by ";", from which a host fills the tracer
// type, address and TCP port before it starts a session on port 99.
namespace TracerDiscovery {

constexpr std::uint16_t AnnouncementPort = 33511;
constexpr int WindowMs = 7000;
constexpr int MaxDatagram = 1024;
// Longest entry and longest list; what would pass either is dropped whole.
constexpr int MaxText = 1024;

// Receives the progress and error events (code, text) during the call.
using EventSink = std::function<void(int code, const QByteArray &text)>;

// "36" for E-TESS, "37" for TESS, "38" for BLUE, else "00" (the first found
// in this order).
QByteArray DeviceCode(const QByteArray &datagram);

// The value that follows field (e.g. "IP=") up to the nearest CR, LF, 0x1E,
// 0x1D or NUL byte, or the end; found is false without the field.
QByteArray FieldValue(const QByteArray &datagram, const QByteArray &field, bool *found);

// Looks at one datagram and adds its entry to list: datagrams without
// "DEV=TRC" are ignored; a missing "IP=" or "PORT=" fires -211 and leaves
// that value empty; an entry already listed, or one that would break the
// length limits, is not added.
void ExamineAnnouncement(const QByteArray &datagram, QByteArray &list, const EventSink &events);

// Listens for windowMs on the UDP port (bound without address reuse) and
// returns the list, or "err 203" / "err 204" / "err 205" when the socket
// cannot be set up. Blocks the caller for the whole window.
QByteArray ListenForTracers(
    const EventSink &events, std::uint16_t port = AnnouncementPort, int windowMs = WindowMs);

} // namespace TracerDiscovery
